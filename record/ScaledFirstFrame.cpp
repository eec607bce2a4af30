#include "record/ScaledFirstFrame.h"

#include <algorithm>
#include <new>

#include "record/VideoInput.h"

namespace {

// Input read in search of the first picture before the file counts as having none.
constexpr std::int64_t kMaxSearchBytes = 64 << 20;
constexpr std::int64_t kMaxWidth = 16384;

// Whether the container's header already gives a video stream's size (an MP4
// does); then the stream probing, which decodes ahead, is skipped.
bool HeaderGivesSize(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters* p = input->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->codec_id != AV_CODEC_ID_NONE &&
            p->width > 0 && p->height > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

ScaledFrame ReadScaledFirstFrame(const std::string& path, int height,
                                 const std::atomic<bool>* interrupt) {
    if (height < 1) {
        return {};
    }
    ffmpeg::InputPtr input = OpenVideoFile(path, interrupt);
    if (!input ||
        (!HeaderGivesSize(input.get()) && avformat_find_stream_info(input.get(), nullptr) < 0)) {
        return {};
    }
    const VideoDecoder decoder = OpenFirstVideoStream(input.get(), true);
    if (!decoder.codec) {
        return {};
    }
    decoder.codec->skip_frame = AVDISCARD_NONKEY;  // the first picture of a clip is a key picture
    const ffmpeg::FramePtr picture = DecodeFirstPicture(input.get(), decoder, kMaxSearchBytes);
    if (!picture || picture->width <= 0 || picture->height <= 0) {
        return {};
    }
    const auto width = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(picture->width) * height / picture->height, 1, kMaxWidth));
    ffmpeg::ScalerPtr scaler(
        sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                       width, height, AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr));
    ScaledFrame frame;
    frame.bgra.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * height * 4]);
    if (!scaler || !frame.bgra) {
        return {};
    }
    uint8_t* planes[4] = {frame.bgra.get(), nullptr, nullptr, nullptr};
    const int strides[4] = {width * 4, 0, 0, 0};
    if (sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, planes,
                  strides) != height) {
        return {};
    }
    frame.width = width;
    frame.height = height;
    return frame;
}
