#pragma once
// Opening what libdecode plays: a local recording or an RTSP stream, each
// with only the protocols and containers it needs, so that a file holding a
// playlist can never make FFmpeg open other files or the network.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace decode {

struct InputDeleter {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Ends blocking input at once when `stop` is set, and during opening once a
// deadline has passed. Lives as long as the input it is attached to.
class Interrupt {
  public:
    void Stop() { stop_ = true; }
    bool Stopped() const { return stop_; }
    // No deadline while `limit` is zero.
    void SetDeadline(std::chrono::milliseconds limit);
    static int Check(void* self);

  private:
    std::atomic<bool> stop_{false};
    std::atomic<std::chrono::steady_clock::rep> deadline_{0};
};

struct Source {
    InputPtr input;
    CodecPtr codec;
    int stream = -1;
    bool live = false;  // an RTSP stream: pictures are passed on as they arrive
};

bool IsRtspUrl(const std::string& path);

// Opens `path` (a file, or an RTSP URL) and a decoder for its main video
// stream. Opening an RTSP stream gives up after a few seconds. An empty
// Source when there is no video to play.
Source OpenSource(const std::string& path, Interrupt& interrupt);

// The clip's length in whole seconds; 0 when unknown.
int LengthSeconds(AVFormatContext* input, int stream);

}  // namespace decode
