#pragma once
// The pictures and recordings waiting for the archive, as a folder of small
// job files (one per media file, written atomically and synced with their
// folder), so that a crash or a power cut loses nothing. A job names its file
// relative to the data folder ("patientdata/<patient>/<name>"), so a moved
// data folder keeps its queue; older jobs with absolute names are read by
// their part from "patientdata/". A job keeps the object's instance UID:
// sending it again after a crash replaces the copy in the archive instead of
// adding one. Files of the default patient (no patient chosen) are never
// queued. Nothing here touches the media files themselves. Safe to use from
// any thread at once; no call waits for the network. No Qt here.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

enum class SendState { None, Waiting, Sent, Failed };

// Why a file of the default patient is not sent, in plain words.
inline constexpr char kNoPatientReason[] =
    "the file belongs to no patient: it was taken before a patient was chosen";

struct SendJob {
    std::string file;     // the picture or recording (full path)
    std::string patient;  // its patient folder's name
    std::string sopInstanceUid;
    std::string studyUid;
    std::string seriesUid;
    std::string accessionNumber;
    std::int64_t size = 0;  // the file when it was queued: a changed file is a new instance
    std::int64_t mtimeNs = 0;
    std::int64_t queuedNs = 0;  // sending order
    SendState state = SendState::None;
    std::string error;  // why it failed, in the archive's or our words
};

class SendQueue {
  public:
    // `folder` holds the job files; it is made when the first job is written.
    explicit SendQueue(std::string folder);

    // The queue in the data folder: GetDataFolder() + "/pacsqueue".
    static std::string DefaultFolder();

    // Queues a file of patient folder `patient` unless it is waiting already or
    // was sent as it is now. A file changed since it was sent is queued as a
    // new instance. The job is on disk when this returns true; false with a
    // reason in plain words when it cannot be queued (a file of the default
    // patient, one outside its patient's folder, a queue that cannot be written).
    bool Enqueue(const std::string& file, const std::string& patient, std::string* error);
    // Queues the file again whatever its state ("Send again").
    bool SendAgain(const std::string& file, const std::string& patient, std::string* error);

    // The job of a file, if any.
    std::optional<SendJob> JobOf(const std::string& file) const;
    // The waiting jobs, oldest first. Jobs of an older queue stored under
    // their absolute name are moved to their relative one on the way.
    std::vector<SendJob> Waiting();

    // The moment (ns since 1970) sending by itself was first on: read from
    // the queue folder, or recorded there as `nowNs` the first time. Files
    // older than it are never queued by Reconcile.
    std::int64_t AutoSendSince(std::int64_t nowNs);
    // Queues every picture and recording of every patient folder (not the
    // default patient's; folders and files that are links are skipped) that
    // has no job and was last written after `sinceNs` and before `untilNs`:
    // a file whose job a crash prevented, or one copied in while the program
    // was not running. Returns how many were queued.
    int Reconcile(std::int64_t sinceNs, std::int64_t untilNs);

    // Records the outcome of sending `job`, unless the file was queued again
    // as another instance meanwhile. False when the record cannot be written.
    bool MarkSent(const SendJob& job);
    bool MarkFailed(const SendJob& job, const std::string& error);

  private:
    bool Queue(const std::string& file, const std::string& patient, bool always,
               std::string* error);
    bool Finish(const SendJob& job, SendState state, const std::string& error);
    std::string JobPath(const std::string& file) const;
    // The job file's name for a file, from its name relative to the data folder.
    std::string JobName(const std::string& file) const;
    std::optional<SendJob> Read(const std::string& jobPath) const;
    // Every write leaves a whole job file; a durable one also waits for the
    // folder, so a queued file is never lost.
    bool Write(const SendJob& job, bool durable);

    const std::string folder_;
    mutable std::mutex mutex_;  // one read-change-write of a job file at a time
};

const char* SendStateName(SendState state);
