#pragma once
// The main window's link to the clinic's archive: the [Pacs] settings read at
// start, the send queue and its worker when sending is on, the browser's
// marks and "Send again", and the worklist query run off the interface thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/SendMarks.h"
#include "dicom/PacsSettings.h"
#include "dicom/Worklist.h"

class PacsSender;
class SendQueue;

class Archive {
  public:
    // `changed` is called from the send worker whenever a file's state changed.
    explicit Archive(std::function<void()> changed);
    ~Archive();  // stops the worker (bounded by the network timeout)
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const PacsSettings& Settings() const { return settings_; }
    bool On() const { return sender_ != nullptr; }

    // A picture was written or a recording finished (any thread; never waits
    // for the network): with AutoSend on, its job is on disk when this
    // returns. Files of the default patient are never queued. Empty when
    // queued (or not to be), else why the job could not be written.
    std::string MediaSaved(const std::string& file);
    // The browser's link; empty when sending is off.
    ArchiveLink Link();

    // What the worklist answered.
    struct WorklistAnswer {
        bool ok = false;
        std::string error;
        std::vector<WorklistEntry> entries;
    };
    // Asks the worklist for today's patients on a thread of its own; `done`
    // is called on that thread when the answer can be taken. While an earlier
    // query still runs, its answer serves and nothing new starts.
    void StartWorklistQuery(std::function<void()> done);
    WorklistAnswer TakeWorklistAnswer();

  private:
    // Queues the file (again: whatever its state) and wakes the worker; empty
    // when queued, else why not.
    std::string Queue(const std::string& file, bool again);

    PacsSettings settings_;
    std::thread worklist_;   // the query; joined before the next and at the end
    std::mutex answerLock_;  // guards answer_ and querying_
    WorklistAnswer answer_;
    bool querying_ = false;
    std::unique_ptr<SendQueue> queue_;
    std::unique_ptr<PacsSender> sender_;  // after the queue it uses
};
