#pragma once
// Video playback in the viewer with libdecode: a press on the badge opens the
// decoder, whose thread hands each picture to the viewer; the viewer's
// one-second timer (timer 153) counts the seconds played and finds the clip's
// end by a second without a new picture, then shows the first picture again.

#include <QBasicTimer>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "record/DecodeLibrary.h"
#include "viewer/PlaybackModel.h"
#include "viewer/VideoPlayback.h"

class DecodePlayback final : public QObject, public VideoPlayback {
  public:
    // Only one playback receives pictures at a time: the decoder's callback
    // has no context of its own.
    explicit DecodePlayback(std::shared_ptr<const DecodeLibrary> library);
    ~DecodePlayback() override;

    void Open(const std::string& path, int width, int height, PlaybackHost& host) override;
    void Stop() override;
    State GetState() const override { return model_.GetState(); }
    void Press(bool onBadge) override;
    bool CanSeek() const override { return library_->CanSeek(); }
    void SeekTo(int milliseconds) override;
    Progress GetProgress() const override;

    // Decoded pictures of another size than the clip's first one, dropped.
    unsigned DroppedPictures() const { return dropped_.load(); }

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    bool StartPlay();
    static void OnPicture(const decode_callback* picture);
    void TakePicture(const decode_callback& picture);

    const std::shared_ptr<const DecodeLibrary> library_;
    PlaybackModel model_;
    QBasicTimer timer_;  // timer 153, 1000 ms, from a start until Stop
    int decoder_ = -1;
    std::string path_;
    PlaybackHost* host_ = nullptr;
    // The clip's first picture's size; decoded pictures are converted into
    // frame_, which the decoder's thread alone writes between StartPlay and
    // the decoder's close.
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> frame_;
    std::atomic<unsigned> dropped_{0};
};
