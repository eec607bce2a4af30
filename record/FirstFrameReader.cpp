/*
 * Opens the file through VideoInput and decodes its first picture. When needed, libswscale brings
 * that picture to planar 4:2:0 studio range, and the fixed-point formula then turns it into B, G,
 * R, A.
 */
#include "record/FirstFrameReader.h"

#include <algorithm>

#include "record/VideoInput.h"

namespace {

// The fixed-point sums can leave the 0 to 255 range, so each channel is clamped.
uint8_t Clamp(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The picture as planar 4:2:0; pictures in another layout are converted first.
ffmpeg::FramePtr AsYuv420(ffmpeg::FramePtr picture) {
    // Full-range (JPEG) pictures are converted too: the formula expects studio range.
    if (picture->format == AV_PIX_FMT_YUV420P && picture->color_range != AVCOL_RANGE_JPEG) {
        return picture;
    }
    // The conversion keeps the picture's size. Any failure returns null, which ReadFirstFrame
    // treats as no picture.
    ffmpeg::FramePtr converted(av_frame_alloc());
    if (!converted) {
        return nullptr;
    }
    converted->format = AV_PIX_FMT_YUV420P;
    converted->width = picture->width;
    converted->height = picture->height;
    ffmpeg::ScalerPtr scaler(sws_getContext(picture->width, picture->height,
                                            static_cast<AVPixelFormat>(picture->format),
                                            picture->width, picture->height, AV_PIX_FMT_YUV420P,
                                            SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler || av_frame_get_buffer(converted.get(), 0) < 0 ||
        sws_scale_frame(scaler.get(), converted.get(), picture.get()) < 0) {
        return nullptr;
    }
    return converted;
}

}  // namespace

void Yuv420ToBgra(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v,
                  int vStride, uint8_t* bgra, int width, int height) {
    for (int row = 0; row < height; ++row) {
        const uint8_t* yRow = y + static_cast<ptrdiff_t>(row) * yStride;
        // Each chroma sample covers a 2 x 2 block of luma samples, hence row / 2 here and col / 2
        // below.
        const uint8_t* uRow = u + static_cast<ptrdiff_t>(row / 2) * uStride;
        const uint8_t* vRow = v + static_cast<ptrdiff_t>(row / 2) * vStride;
        uint8_t* out = bgra + static_cast<ptrdiff_t>(row) * width * 4;
        for (int col = 0; col < width; ++col) {
            // Black is Y 16 with Cb and Cr 128. Blue is 4768 + 66048 - 70688 = 128, green is 4768
            // - 12800 - 26624 + 34784 = 128 and red is 4768 + 52352 - 56992 = 128, so each is 0
            // after >> 8.
            const int luma = 298 * yRow[col];
            const int cb = uRow[col / 2];
            const int cr = vRow[col / 2];
            out[0] = Clamp((luma + 516 * cb - 70688) >> 8);
            out[1] = Clamp((luma - 100 * cb - 208 * cr + 34784) >> 8);
            out[2] = Clamp((luma + 409 * cr - 56992) >> 8);
            out[3] = 255;
            out += 4;
        }
    }
}

int ReadFirstFrame(const std::string& path, std::unique_ptr<uint8_t[]>* pixels, int* width,
                   int* height) {
    if (!width || !height) {
        return 0;
    }
    *width = 0;
    *height = 0;
    // The sizes are already 0 here, so every failure below returns with both sizes 0.
    if (!pixels || path.find('\0') != std::string::npos) {
        return 0;
    }
    ffmpeg::InputPtr input = OpenVideoFile(path, nullptr);
    // The stream info is read before the video stream is chosen and its decoder opened.
    if (!input || avformat_find_stream_info(input.get(), nullptr) < 0) {
        return 0;
    }
    const VideoDecoder decoder = OpenFirstVideoStream(input.get(), false);
    ffmpeg::FramePtr picture = DecodeFirstPicture(input.get(), decoder);
    if (!picture || picture->width <= 0 || picture->height <= 0) {
        return 0;
    }
    picture = AsYuv420(std::move(picture));
    if (!picture) {
        return 0;
    }
    // At 4 bytes per pixel, a 1920 x 1080 picture needs 8294400 bytes.
    const size_t bytes = static_cast<size_t>(picture->width) * picture->height * 4;
    // With nothrow, a picture too large to hold returns 0 instead of throwing.
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[bytes]);
    if (!out) {
        return 0;
    }
    Yuv420ToBgra(picture->data[0], picture->linesize[0], picture->data[1], picture->linesize[1],
                 picture->data[2], picture->linesize[2], out.get(), picture->width,
                 picture->height);
    *pixels = std::move(out);
    *width = picture->width;
    *height = picture->height;
    return 1;
}
