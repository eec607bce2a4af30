#include "app/LeftRecordingsWorker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "record/LeftRecordings.h"

struct LeftRecordingsWorker::Shared {
    std::function<bool(const std::string&)> queued;
    std::function<void()> then;
    std::atomic<bool> stop{false};
    std::mutex lock;  // held while a callback runs; guards `done`
    bool done = false;
};

void LeftRecordingsWorker::Run(const std::shared_ptr<Shared>& s, std::int64_t startNs) {
    // A rewrite must never take the processor from the live picture.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    const auto queued = [&s](const std::string& file) {
        const std::lock_guard guard(s->lock);
        return s->stop || s->queued(file);  // once stopped, nothing more is touched
    };
    const std::vector<std::string> made = MakeLeftRecordingsPlain(startNs, queued, s->stop);
    if (!made.empty()) {
        std::printf("%s:%d %zu recordings left unfinished made plain\n", "LeftRecordingsWorker",
                    __LINE__, made.size());
    }
    std::lock_guard guard(s->lock);
    if (!s->stop) {
        s->then();
    }
    s->done = true;
}

LeftRecordingsWorker::LeftRecordingsWorker(std::int64_t startNs,
                                           std::function<bool(const std::string&)> queued,
                                           std::function<void()> then)
    : shared_(std::make_shared<Shared>()) {
    shared_->queued = std::move(queued);
    shared_->then = std::move(then);
    try {
        thread_ = std::thread(Run, shared_, startNs);
    } catch (const std::system_error&) {
        // Without a thread the files stay as they are, fragmented and playing.
        std::printf("%s:%d no thread\n", "LeftRecordingsWorker", __LINE__);
    }
}

LeftRecordingsWorker::~LeftRecordingsWorker() {
    if (!thread_.joinable()) {
        return;
    }
    bool done = false;
    {
        const std::lock_guard guard(shared_->lock);
        shared_->stop = true;
        done = shared_->done;
    }
    // A rewrite cannot be cut short: the thread keeps its own share and ends
    // on its own, touching nothing of its owner's any more.
    if (done) {
        thread_.join();
    } else {
        thread_.detach();
    }
}
