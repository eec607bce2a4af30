#pragma once
// The send worker: one low-priority thread that sends the queue's waiting
// jobs to the archive in one association, marks each as sent only after the
// archive's success answer, marks refusals as failed with the archive's words,
// and waits with growing pauses while the archive cannot be reached. Nothing
// that shows pictures or takes keys ever waits for it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "dicom/PacsSettings.h"
#include "dicom/SendQueue.h"

class PacsSender {
  public:
    struct Timing {
        std::chrono::milliseconds firstRetry{2000};
        std::chrono::milliseconds maxRetry{60000};
        int timeoutSeconds = 10;  // every network wait
    };

    // `changed` is called on the worker thread after any job's state changed.
    PacsSender(SendQueue& queue, PacsSettings settings, Timing timing,
               std::function<void()> changed);
    // Stops the worker: an object on its way is sent to its end (bounded by
    // the network timeout) and the thread has ended when this returns.
    ~PacsSender();
    PacsSender(const PacsSender&) = delete;
    PacsSender& operator=(const PacsSender&) = delete;

    // Queues a new picture or finished recording of the patient folder it lies
    // in, on the worker, and sends it unless the archive is being waited for.
    // Never blocks: any thread may call it, the live view's included. With
    // `again` it is queued whatever its state.
    void Submit(const std::string& file, bool again = false);

  private:
    void Run();
    // Sends the waiting jobs; false when the archive could not be reached.
    bool SendWaiting();
    // Waits until woken, stopped, or `pause` has passed (when waiting for the archive).
    void Pause(std::chrono::milliseconds pause, bool wakeable);
    // Writes the submitted files' jobs.
    void QueueSubmitted();

    SendQueue& queue_;
    const PacsSettings settings_;
    const Timing timing_;
    const std::function<void()> changed_;
    std::mutex mutex_;  // guards woken_, stopping_ and submitted_ for the condition
    std::condition_variable condition_;
    bool woken_ = false;
    std::vector<std::pair<std::string, bool>> submitted_;  // file, again
    bool stopping_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: starts after everything it uses
};
