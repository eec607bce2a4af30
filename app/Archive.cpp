#include "app/Archive.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "dicom/DicomObject.h"
#include "dicom/PacsSender.h"
#include "dicom/SendQueue.h"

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
    sender_ =
        std::make_unique<PacsSender>(*queue_, settings_, PacsSender::Timing{}, std::move(changed));
}

Archive::~Archive() {
    if (worklist_.joinable()) {
        worklist_.join();  // bounded: every wait of the query has a timeout
    }
}

void Archive::StartWorklistQuery(std::function<void()> done) {
    {
        const std::lock_guard lock(answerLock_);
        if (querying_ || !settings_.Usable()) {
            return;
        }
        querying_ = true;
    }
    if (worklist_.joinable()) {
        worklist_.join();  // the last one has ended: querying_ was false
    }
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
    return std::exchange(answer_, {});
}

void Archive::MediaSaved(const std::string& file) {
    if (sender_ && settings_.autoSend) {
        sender_->Submit(file);
    }
}

ArchiveLink Archive::Link() {
    if (!sender_) {
        return {};
    }
    ArchiveLink link;
    link.status = [this](const std::string& path) {
        SendStatus status;
        if (const auto job = queue_->JobOf(path)) {
            status.mark = job->state == SendState::Sent      ? SendMark::Sent
                          : job->state == SendState::Failed  ? SendMark::Failed
                          : job->state == SendState::Waiting ? SendMark::Waiting
                                                             : SendMark::None;
            status.error = job->error;
        }
        return status;
    };
    link.sendAgain = [this](const std::string& path) { sender_->Submit(path, true); };
    link.saved = [this](const std::string& path) { MediaSaved(path); };
    return link;
}
