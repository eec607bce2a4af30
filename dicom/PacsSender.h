#pragma once
// The send worker: one low-priority thread that sends the queue's waiting
// jobs to the archive in one association, marks each as sent only after the
// archive's success answer, marks refusals as failed with the archive's words,
// and waits with growing pauses while the archive cannot be reached. Jobs are
// written by whoever queues a file (SendQueue), never by this worker, so a
// file is queued on disk whatever the network does. Nothing that shows
// pictures or takes keys ever waits for it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "dicom/PacsSettings.h"
#include "dicom/SendQueue.h"

class PacsSender {
  public:
    struct Timing {
        std::chrono::milliseconds firstRetry{2000};
        std::chrono::milliseconds maxRetry{60000};
        int timeoutSeconds = 10;  // every network wait
    };

    // `changed` is called on the worker thread after any job's state changed;
    // `first`, when given, runs on the worker before its first sending (the
    // start-up's look for files without a job).
    PacsSender(SendQueue& queue, PacsSettings settings, Timing timing,
               std::function<void()> changed, std::function<void()> first = {});
    // Stops the worker: an object on its way is sent to its end (bounded by
    // the network timeout) and the thread has ended when this returns.
    ~PacsSender();
    PacsSender(const PacsSender&) = delete;
    PacsSender& operator=(const PacsSender&) = delete;

    // A job was queued: sent now unless the archive is being waited for.
    // Never blocks; any thread may call it.
    void Wake();

  private:
    void Run();
    // Sends the waiting jobs; false when the archive could not be reached.
    bool SendWaiting();
    // Waits until woken, stopped, or `pause` has passed (when waiting for the archive).
    void Pause(std::chrono::milliseconds pause, bool wakeable);

    SendQueue& queue_;
    const PacsSettings settings_;
    const Timing timing_;
    const std::function<void()> changed_;
    const std::function<void()> first_;
    std::mutex mutex_;  // guards woken_ and stopping_ for the condition
    std::condition_variable condition_;
    bool woken_ = false;
    bool stopping_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: starts after everything it uses
};
