#pragma once
// At start, on a low-priority thread of its own so the screen never waits:
// the recordings a killed program left fragmented become plain MP4s
// (LeftRecordings.h; one the archive has a job for already stays as it was
// queued), then `then` runs (the archive's look for files without a job,
// which so finds them final). Destroying it stops between files and calls
// neither callback again; a rewrite under way then ends on its own, its file
// unchanged until the copy is whole.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class LeftRecordingsWorker {
  public:
    // `queued(file)`: whether the archive has a job for the file.
    LeftRecordingsWorker(std::int64_t startNs, std::function<bool(const std::string&)> queued,
                         std::function<void()> then);
    ~LeftRecordingsWorker();
    LeftRecordingsWorker(const LeftRecordingsWorker&) = delete;
    LeftRecordingsWorker& operator=(const LeftRecordingsWorker&) = delete;

  private:
    struct Shared;
    static void Run(const std::shared_ptr<Shared>& s, std::int64_t startNs);

    std::shared_ptr<Shared> shared_;  // with the thread, which may outlive this
    std::thread thread_;
};
