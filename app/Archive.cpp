/*
 * Reads the archive settings once and, only when they are enabled and report no problem, builds
 * the send queue and the sender that works through it. Saved media and the browser's Send again
 * both go through Queue, which writes the job before it wakes the sender. The worklist query runs
 * on a thread of its own and hands its answer back through answer_ and querying_, both guarded by
 * answerLock_.
 */
#include "app/Archive.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "dicom/DicomObject.h"
#include "dicom/PacsSender.h"
#include "dicom/SendQueue.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"

// Each early return leaves queue_ and sender_ null, which On() and Link() read as sending being
// off.
Archive::Archive(std::function<void()> changed) : settings_(LoadPacsSettings()) {
    if (!settings_.enabled) {
        return;
    }
    if (!settings_.problem.empty()) {
        std::printf("%s:%d sending to the archive is off: %s\n", "Archive::Archive", __LINE__,
                    settings_.problem.c_str());
        return;
    }
    queue_ = std::make_unique<SendQueue>(SendQueue::DefaultFolder());
    std::function<void()> reconcile;
    if (settings_.autoSend) {
        // Files that a crash left without a job, or that were copied in while
        // the program was not running; none older than AutoSend itself.
        const std::int64_t startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
        // Without AutoSend the sender gets an empty reconcile function. startNs is fixed here, so
        // every run reconciles against the same start time.
        reconcile = [this, startNs] {
            const int queued = queue_->Reconcile(queue_->AutoSendSince(startNs), startNs);
            if (queued > 0) {
                std::printf("%s:%d %d files without a job queued\n", "Archive::Archive", __LINE__,
                            queued);
            }
        };
    }
    // The sender keeps a reference to *queue_, so the queue must exist first; because sender_ is
    // declared after queue_, it is also destroyed first.
    sender_ = std::make_unique<PacsSender>(*queue_, settings_, PacsSender::Timing{},
                                           std::move(changed), std::move(reconcile));
}

Archive::~Archive() {
    if (worklist_.joinable()) {
        worklist_.join();  // bounded: every wait of the query has a timeout
    }
}

void Archive::StartWorklistQuery(std::function<void()> done) {
    {
        const std::lock_guard lock(answerLock_);
        // The test and the set happen under one lock, so of two racing calls only one starts a
        // query.
        if (querying_ || !settings_.Usable()) {
            return;
        }
        querying_ = true;
    }
    if (worklist_.joinable()) {
        worklist_.join();  // the last one has ended: querying_ was false
    }
    // The answer is published and querying_ is cleared before done runs, so done can already take
    // the answer.
    worklist_ = std::thread([this, done = std::move(done)] {
        WorklistAnswer answer;
        answer.ok =
            QueryWorklist(settings_, DicomDate(std::time(nullptr)), &answer.entries, &answer.error);
        {
            const std::lock_guard lock(answerLock_);
            answer_ = std::move(answer);
            querying_ = false;
        }
        done();
    });
}

Archive::WorklistAnswer Archive::TakeWorklistAnswer() {
    const std::lock_guard lock(answerLock_);
    // Leaves a default answer behind, so a second take returns ok false and no entries.
    return std::exchange(answer_, {});
}

std::string Archive::MediaSaved(const std::string& file) {
    if (!sender_ || !settings_.autoSend || PatientOfFile(file) == kDefaultPatient) {
        return {};
    }
    return Queue(file, false);
}

std::string Archive::Queue(const std::string& file, bool again) {
    const std::string patient = PatientOfFile(file);
    std::string error;
    // Both callers return earlier when sender_ is null, so queue_ exists here. On failure the
    // sender is not woken and the reason is returned.
    if (!(again ? queue_->SendAgain(file, patient, &error)
                : queue_->Enqueue(file, patient, &error))) {
        std::printf("%s:%d %s: %s\n", "Archive::Queue", __LINE__, file.c_str(), error.c_str());
        return error;
    }
    sender_->Wake();
    return {};
}

ArchiveLink Archive::Link() {
    if (!sender_) {
        return {};
    }
    ArchiveLink link;
    link.status = [this](const std::string& path) {
        SendStatus status;
        // The default patient is tested before any job lookup. A state other than Sent, Failed or
        // Waiting maps to None, and a file without a job keeps SendStatus's defaults.
        if (PatientOfFile(path) == kDefaultPatient) {
            status.mark = SendMark::NoPatient;
        } else if (const auto job = queue_->JobOf(path)) {
            status.mark = job->state == SendState::Sent      ? SendMark::Sent
                          : job->state == SendState::Failed  ? SendMark::Failed
                          : job->state == SendState::Waiting ? SendMark::Waiting
                                                             : SendMark::None;
            status.error = job->error;
        }
        return status;
    };
    link.sendAgain = [this](const std::string& path) { return Queue(path, true); };
    link.saved = [this](const std::string& path) { MediaSaved(path); };
    return link;
}
