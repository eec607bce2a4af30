/*
 * Runs the send loop on its own thread: each round reads the queue's waiting jobs, opens one
 * storage association, stores the jobs in queue order and records each outcome in the queue. Pause
 * is the only sleep, and Wake and the destructor end it through the shared mutex, condition and
 * flags. A round that cannot reach the archive leaves its remaining jobs waiting and makes the
 * next pause longer.
 */
#include "dicom/PacsSender.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "dicom/DicomObject.h"
#include "dicom/PacsLink.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"

PacsSender::PacsSender(SendQueue& queue, PacsSettings settings, Timing timing,
                       std::function<void()> changed, std::function<void()> first)
    : queue_(queue),
      settings_(std::move(settings)),
      timing_(timing),
      changed_(std::move(changed)),
      first_(std::move(first)),
      thread_([this] { Run(); }) {}

PacsSender::~PacsSender() {
    {
        const std::lock_guard lock(mutex_);
        // stopping_ is set under the lock so a Pause between its predicate check and its wait
        // cannot miss the notify; stop_ is the flag SendWaiting reads between jobs without the
        // lock.
        stopping_ = true;
    }
    stop_ = true;
    condition_.notify_all();
    thread_.join();
}

void PacsSender::Wake() {
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
    }
    condition_.notify_all();
}

void PacsSender::Pause(std::chrono::milliseconds pause, bool wakeable) {
    const auto until = std::chrono::steady_clock::now() + pause;
    std::unique_lock lock(mutex_);
    // The predicate also ends the wait at once when woken_ is already set, so a Wake that came
    // during the last round starts another round straight away.
    condition_.wait_until(lock, until, [&] { return stopping_ || (wakeable && woken_); });
}

void PacsSender::Run() {
    // Sending must never take the processor from the live picture.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    if (first_) {
        first_();
    }
    // With the default Timing, failed rounds pause 2 s, 4 s, 8 s, 16 s, 32 s, then 60 s each; any
    // round that reaches the archive resets this to 2 s.
    auto retry = timing_.firstRetry;
    while (!stop_) {
        if (SendWaiting()) {
            retry = timing_.firstRetry;
            Pause(std::chrono::hours(1), true);
        } else {
            // Not wakeable, so queueing more jobs does not shorten the pause while the archive is
            // unreachable.
            Pause(retry, false);
            retry = std::min(retry * 2, timing_.maxRetry);
        }
    }
}

bool PacsSender::SendWaiting() {
    {
        const std::lock_guard lock(mutex_);
        // Cleared before the queue is read, so a job queued after this point sets it again and the
        // next Pause returns at once.
        woken_ = false;
    }
    std::vector<SendJob> jobs = queue_.Waiting();
    if (jobs.empty()) {
        return true;
    }
    PacsAssociation association(settings_, timing_.timeoutSeconds);
    std::string error;
    const PacsAssociation::Outcome opened = association.OpenForStorage(&error);
    // A refused association does not return here: it flows into the loop, and every job is marked
    // failed with the archive's reason.
    if (opened == PacsAssociation::Outcome::Unreachable) {
        std::printf("%s:%d %s\n", "PacsSender::SendWaiting", __LINE__, error.c_str());
        return false;
    }
    for (const SendJob& job : jobs) {
        if (stop_) {
            break;
        }
        PacsAssociation::Outcome outcome = opened;
        if (outcome == PacsAssociation::Outcome::Done) {
            DicomSubject subject{ReadPatientIdentity(job.patient), job.studyUid, job.seriesUid,
                                 job.accessionNumber, job.sopInstanceUid};
            // The job file is ours, but the path in it is checked like any other.
            std::unique_ptr<DcmFileFormat> object;
            if (job.patient == kDefaultPatient) {
                // Queued by an older version: never sent under a made-up patient.
                error = kNoPatientReason;
            } else if (!IsFileOfPatient(job.file, job.patient)) {
                error = "the file is not in the patient's folder";
            } else {
                object = MakeDicomObject(job.file, subject, &error);
            }
            // A failed check leaves object empty, so the job counts as refused, with error set by
            // that check.
            outcome = object ? association.Store(*object->getDataset(), &error)
                             : PacsAssociation::Outcome::Refused;
        }
        if (outcome == PacsAssociation::Outcome::Unreachable) {
            std::printf("%s:%d %s\n", "PacsSender::SendWaiting", __LINE__, error.c_str());
            // This job and the ones after it stay waiting for the next round.
            return false;
        }
        if (outcome == PacsAssociation::Outcome::Done) {
            queue_.MarkSent(job);
        } else {
            queue_.MarkFailed(job, error);
        }
        if (changed_) {
            changed_();
        }
    }
    return true;
}
