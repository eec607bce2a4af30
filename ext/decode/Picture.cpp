#include "ext/decode/Picture.h"

#include <algorithm>

namespace decode {

namespace {

// BT.601 studio range in 8-bit fixed point, rounded: 1.164 = 298/256,
// 2.018 = 516/256, 0.391 = 100/256, 0.813 = 208/256, 1.596 = 409/256.
inline std::uint8_t Clamp(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

void Yuv420ToRgbBottomUp(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                         const std::uint8_t* v, int vStride, std::uint8_t* rgb, int width,
                         int height) {
    const auto rowBytes = static_cast<std::ptrdiff_t>(width) * 3;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* yRow = y + static_cast<std::ptrdiff_t>(row) * yStride;
        const std::uint8_t* uRow = u + static_cast<std::ptrdiff_t>(row / 2) * uStride;
        const std::uint8_t* vRow = v + static_cast<std::ptrdiff_t>(row / 2) * vStride;
        std::uint8_t* out = rgb + (height - 1 - row) * rowBytes;
        for (int col = 0; col < width; ++col) {
            const int luma = 298 * yRow[col];
            const int cb = uRow[col / 2];
            const int cr = vRow[col / 2];
            out[0] = Clamp((luma + 409 * cr - 56992) >> 8);
            out[1] = Clamp((luma - 100 * cb - 208 * cr + 34784) >> 8);
            out[2] = Clamp((luma + 516 * cb - 70688) >> 8);
            out += 3;
        }
    }
}

bool PictureConverter::Convert(const AVFrame* picture, std::vector<std::uint8_t>& rgb) {
    if (picture->width <= 0 || picture->height <= 0) {
        return false;
    }
    const AVFrame* yuv = picture;
    if (picture->format != AV_PIX_FMT_YUV420P || picture->color_range == AVCOL_RANGE_JPEG) {
        scaler_.reset(sws_getCachedContext(scaler_.release(), picture->width, picture->height,
                                           static_cast<AVPixelFormat>(picture->format),
                                           picture->width, picture->height, AV_PIX_FMT_YUV420P,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!yuv_ || yuv_->width != picture->width || yuv_->height != picture->height) {
            yuv_.reset(av_frame_alloc());
            if (!yuv_) {
                return false;
            }
            yuv_->format = AV_PIX_FMT_YUV420P;
            yuv_->width = picture->width;
            yuv_->height = picture->height;
            if (av_frame_get_buffer(yuv_.get(), 0) < 0) {
                yuv_.reset();
                return false;
            }
        }
        if (!scaler_ || sws_scale_frame(scaler_.get(), yuv_.get(), picture) < 0) {
            return false;
        }
        yuv = yuv_.get();
    }
    rgb.resize(static_cast<size_t>(yuv->width) * yuv->height * 3);
    Yuv420ToRgbBottomUp(yuv->data[0], yuv->linesize[0], yuv->data[1], yuv->linesize[1],
                        yuv->data[2], yuv->linesize[2], rgb.data(), yuv->width, yuv->height);
    return true;
}

}  // namespace decode
