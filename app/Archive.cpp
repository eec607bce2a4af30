#include "app/Archive.h"

#include <cstdio>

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

Archive::~Archive() = default;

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
    return link;
}
