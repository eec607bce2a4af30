/*
 * Opens a playback source for libdecode with FFmpeg. It allocates a format context wired to an
 * Interrupt, allows only the protocols and containers that fit an RTSP URL or a file, probes the
 * streams and opens a decoder for the best video stream. The Interrupt's deadline is set only for
 * an RTSP open and is cleared after opening and probing, so later reads end only when the stop
 * flag is set. LengthSeconds reads the duration from an input that is already open.
 */
#include "ext/decode/Source.h"

#include <cmath>

namespace decode {

namespace {

// Our recordings and other cameras' clips: MP4/MOV and MPEG program,
// transport and elementary streams.
constexpr char kFileContainers[] = "mov,mpeg,mpegts,mpegvideo";
constexpr char kRtspProtocols[] = "rtsp,rtp,udp,tcp";
// How long an RTSP camera may take to answer, to open and between packets.
constexpr std::chrono::seconds kRtspOpenLimit{5};
// FFmpeg's RTSP "timeout" option counts in microseconds, so this is three seconds per socket wait,
// inside the five seconds that bound the whole open.
constexpr char kRtspSocketTimeoutMicroseconds[] = "3000000";

}  // namespace

// The deadline is stored as a raw steady_clock tick count so it fits in an atomic. Zero means no
// deadline, so a zero limit clears it instead of setting it to now.
void Interrupt::SetDeadline(std::chrono::milliseconds limit) {
    deadline_ = limit.count() == 0
                    ? 0
                    : (std::chrono::steady_clock::now() + limit).time_since_epoch().count();
}

// FFmpeg calls this during blocking I/O, and a result of 1 makes the pending call fail. A stop
// always ends the call; the deadline is checked only when one is set.
int Interrupt::Check(void* self) {
    const auto* interrupt = static_cast<const Interrupt*>(self);
    if (interrupt->stop_) {
        return 1;
    }
    const auto deadline = interrupt->deadline_.load();
    return deadline != 0 && std::chrono::steady_clock::now().time_since_epoch().count() > deadline
               ? 1
               : 0;
}

bool IsRtspUrl(const std::string& path) {
    return path.rfind("rtsp://", 0) == 0;
}

Source OpenSource(const std::string& path, Interrupt& interrupt) {
    Source source;
    // c_str() would cut a path at an embedded NUL, so such a path, and an empty one, give an empty
    // Source.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return source;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        return source;
    }
    // The callback is attached before opening so that the open itself can be cut short;
    // `interrupt` must outlive the context.
    context->interrupt_callback.callback = Interrupt::Check;
    context->interrupt_callback.opaque = &interrupt;
    source.live = IsRtspUrl(path);
    AVDictionary* options = nullptr;
    std::string url;
    if (source.live) {
        av_dict_set(&options, "protocol_whitelist", kRtspProtocols, 0);
        av_dict_set(&options, "format_whitelist", "rtsp", 0);
        av_dict_set(&options, "timeout", kRtspSocketTimeoutMicroseconds, 0);
        url = path;
        interrupt.SetDeadline(kRtspOpenLimit);
    } else {
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "format_whitelist", kFileContainers, 0);
        // "file:" first, so that no part of a name is ever taken for a protocol.
        url = "file:" + path;
    }
    // On failure avformat_open_input frees the context.
    const int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // On this exit avformat_open_input has already freed the context, and the deadline is
        // cleared as on every exit after opening.
        interrupt.SetDeadline({});
        return source;
    }
    source.input.reset(context);
    const bool found = avformat_find_stream_info(context, nullptr) >= 0;
    // The deadline is cleared before decoding starts, so the open's five-second limit cannot end
    // later reads of a live stream.
    interrupt.SetDeadline({});
    const int index =
        found ? av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    if (index < 0) {
        // Returning an empty Source destroys `source`, and its InputPtr closes the input that is
        // already open.
        return {};
    }
    const AVCodecParameters* parameters = context->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    CodecPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return {};
    }
    source.codec = std::move(decoder);
    source.stream = index;
    return source;
}

// The container's duration, in AV_TIME_BASE units (microseconds), is preferred, then the video
// stream's duration in its own time base. For example, 90500000 container units give 90.5 seconds,
// and lround makes that 91.
int LengthSeconds(AVFormatContext* input, int stream) {
    double seconds = 0;
    const AVStream* video = input->streams[stream];
    if (input->duration > 0) {
        seconds = static_cast<double>(input->duration) / AV_TIME_BASE;
    } else if (video->duration > 0) {
        seconds = static_cast<double>(video->duration) * av_q2d(video->time_base);
    }
    return static_cast<int>(std::lround(seconds));
}

}  // namespace decode
