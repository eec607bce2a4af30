#pragma once
// The pictures and recordings waiting for the archive, as a folder of small
// job files (one per media file, written atomically), so that a crash or a
// power cut loses nothing. A job keeps the object's instance UID: sending it
// again after a crash replaces the copy in the archive instead of adding one.
// Nothing here touches the media files themselves. Safe to use from the
// interface thread and the send worker at once. No Qt here.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

enum class SendState { None, Waiting, Sent, Failed };

struct SendJob {
    std::string file;     // the picture or recording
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

    // The queue beside the program: GetAppFolder() + "/pacsqueue".
    static std::string DefaultFolder();

    // Queues a file of patient folder `patient` unless it is waiting already or
    // was sent as it is now. A file changed since it was sent (annotated) is
    // queued as a new instance. False with a reason when it cannot be queued.
    bool Enqueue(const std::string& file, const std::string& patient, std::string* error);
    // Queues the file again whatever its state ("Send again").
    bool SendAgain(const std::string& file, const std::string& patient, std::string* error);

    // The job of a file, if any.
    std::optional<SendJob> JobOf(const std::string& file) const;
    // The waiting jobs, oldest first.
    std::vector<SendJob> Waiting() const;

    // Records the outcome of sending `job`, unless the file was queued again
    // as another instance meanwhile. False when the record cannot be written.
    bool MarkSent(const SendJob& job);
    bool MarkFailed(const SendJob& job, const std::string& error);

  private:
    bool Queue(const std::string& file, const std::string& patient, bool always,
               std::string* error);
    bool Finish(const SendJob& job, SendState state, const std::string& error);
    std::string JobPath(const std::string& file) const;
    std::optional<SendJob> Read(const std::string& jobPath) const;
    // Every write leaves a whole job file; a durable one also waits for the
    // folder, so a queued file is never lost.
    bool Write(const SendJob& job, bool durable);

    const std::string folder_;
    mutable std::mutex mutex_;  // one read-change-write of a job file at a time
};

const char* SendStateName(SendState state);
