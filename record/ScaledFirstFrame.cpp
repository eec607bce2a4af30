#include "record/ScaledFirstFrame.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <new>

#include "record/FirstFrameReader.h"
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

// Planar 4:2:0, what recordings hold: libyuv's box filter, then BT.601 in
// the picture's range.
bool ScaleYuv420(const AVFrame& picture, ScaledFrame& frame) {
    const int w = frame.width;
    const int h = frame.height;
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    const std::unique_ptr<uint8_t[]> planes(
        new (std::nothrow) uint8_t[static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch]);
    if (!planes) {
        return false;
    }
    uint8_t* y = planes.get();
    uint8_t* u = y + static_cast<size_t>(w) * h;
    uint8_t* v = u + static_cast<size_t>(cw) * ch;
    if (libyuv::I420Scale(picture.data[0], picture.linesize[0], picture.data[1],
                          picture.linesize[1], picture.data[2], picture.linesize[2], picture.width,
                          picture.height, y, w, u, cw, v, cw, w, h, libyuv::kFilterBox) != 0) {
        return false;
    }
    if (picture.format == AV_PIX_FMT_YUVJ420P || picture.color_range == AVCOL_RANGE_JPEG) {
        return libyuv::J420ToARGB(y, w, u, cw, v, cw, frame.bgra.get(), w * 4, w, h) == 0;
    }
    // Studio range: the first-frame reader's own conversion, so a thumbnail
    // has the colours of the picture the viewer shows.
    Yuv420ToBgra(y, w, u, cw, v, cw, frame.bgra.get(), w, h);
    return true;
}

// Any other layout through swscale.
bool ScaleAny(const AVFrame& picture, ScaledFrame& frame) {
    const ffmpeg::ScalerPtr scaler(sws_getContext(
        picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), frame.width,
        frame.height, AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr));
    uint8_t* planes[4] = {frame.bgra.get(), nullptr, nullptr, nullptr};
    const int strides[4] = {frame.width * 4, 0, 0, 0};
    return scaler && sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height,
                               planes, strides) == frame.height;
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
    ScaledFrame frame;
    frame.width = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(picture->width) * height / picture->height, 1, kMaxWidth));
    frame.height = height;
    frame.bgra.reset(new (std::nothrow) uint8_t[static_cast<size_t>(frame.width) * height * 4]);
    if (!frame.bgra) {
        return {};
    }
    const bool yuv420 =
        picture->format == AV_PIX_FMT_YUV420P || picture->format == AV_PIX_FMT_YUVJ420P;
    return (yuv420 ? ScaleYuv420(*picture, frame) : ScaleAny(*picture, frame)) ? std::move(frame)
                                                                               : ScaledFrame();
}
