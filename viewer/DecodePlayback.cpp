#include "viewer/DecodePlayback.h"

#include <libyuv/convert_argb.h>
#include <QTimerEvent>

#include <algorithm>
#include <new>

namespace {

constexpr int kTickMs = 1000;

// The playback whose decoder is open; set before the decoder opens and cleared
// after it closed, so the callback never sees a playback that is gone.
std::atomic<DecodePlayback*> receiver{nullptr};

}  // namespace

DecodePlayback::DecodePlayback(std::shared_ptr<const DecodeLibrary> library)
    : library_(std::move(library)) {}

DecodePlayback::~DecodePlayback() {
    Stop();
}

void DecodePlayback::Open(const std::string& path, int width, int height, PlaybackHost& host) {
    Stop();
    path_ = path;
    width_ = width;
    height_ = height;
    host_ = &host;
    // Without the library nothing plays: no bar, the first picture stays.
    model_.Opened(library_->IsLoaded() ? std::max(library_->GetLength(path), 1) : 0);
}

void DecodePlayback::Stop() {
    timer_.stop();
    if (decoder_ >= 0) {
        library_->Close(decoder_);
        decoder_ = -1;
    }
    DecodePlayback* self = this;
    receiver.compare_exchange_strong(self, nullptr);
    frame_.reset();
    model_.Stopped();
}

VideoPlayback::Progress DecodePlayback::GetProgress() const {
    return host_ != nullptr ? model_.GetProgress() : Progress{};
}

void DecodePlayback::Press(bool onBadge) {
    switch (model_.PressAction(onBadge)) {
        case PlaybackModel::Action::Start:
            StartPlay();
            break;
        case PlaybackModel::Action::Pause:
            library_->Pause(decoder_);
            model_.Paused();
            break;
        case PlaybackModel::Action::Resume:
            library_->Restart(decoder_);
            model_.Resumed();
            // A full second before the next look for the clip's end.
            timer_.start(kTickMs, this);
            break;
        case PlaybackModel::Action::None:
            break;
    }
}

void DecodePlayback::SeekTo(int milliseconds) {
    if (host_ == nullptr || !CanSeek() || model_.GetProgress().clipLength == 0) {
        return;
    }
    if (model_.GetState() == State::Stopped && !StartPlay()) {
        return;
    }
    if (!library_->Seek(decoder_, milliseconds)) {
        return;
    }
    model_.Seeked(milliseconds / 1000);
    if (model_.GetState() == State::Playing) {
        // A full second of playing from the new point before the next count.
        timer_.start(kTickMs, this);
    }
    host_->RequestRepaint();
}

bool DecodePlayback::StartPlay() {
    if (host_ == nullptr || width_ < 1 || height_ < 1 || !library_->IsLoaded()) {
        return false;
    }
    // A fresh buffer for every start: a clip stopped and played again never
    // decodes into a released one.
    frame_.reset(new (std::nothrow) std::uint8_t[static_cast<size_t>(width_) * height_ * 4]);
    if (!frame_) {
        return false;
    }
    model_.Started(library_->GetLength(path_));
    receiver = this;
    decoder_ = library_->Open(path_, &DecodePlayback::OnPicture);
    if (decoder_ < 0) {
        Stop();
        return false;
    }
    timer_.start(kTickMs, this);
    return true;
}

void DecodePlayback::OnPicture(const decode_callback* picture) {
    DecodePlayback* playback = receiver.load();
    if (playback != nullptr && picture != nullptr) {
        playback->TakePicture(*picture);
    }
}

void DecodePlayback::TakePicture(const decode_callback& picture) {
    if (model_.GetState() == State::Stopped || picture.pixels == nullptr) {
        return;
    }
    // The buffer holds the first picture's size; another size is not shown.
    if (picture.width != width_ || picture.height != height_) {
        dropped_.fetch_add(1);
        return;
    }
    // Red, green, blue bottom-up to blue, green, red, alpha top-down.
    libyuv::RAWToARGB(picture.pixels, width_ * 3, frame_.get(), width_ * 4, width_, -height_);
    model_.PictureShown();
    host_->SetFrame(frame_.get(), width_, height_, true);
}

void DecodePlayback::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    switch (model_.Tick()) {
        case PlaybackModel::TickResult::Ended:
            Stop();
            host_->ShowFirstPicture();
            break;
        case PlaybackModel::TickResult::Continue:
            host_->RequestRepaint();
            break;
        case PlaybackModel::TickResult::Idle:
            break;
    }
}
