/*
 * Converts decoded pictures into bottom-up 24-bit RGB with integer BT.601 studio-range arithmetic.
 * Convert sends any picture that is not studio-range 4:2:0 through a cached swscale context into a
 * kept 4:2:0 frame. Yuv420ToRgbBottomUp then works row by row: the chroma terms of a chroma row
 * are computed once for the two luma rows sharing it, each row becomes separate red, green and
 * blue planes, and libyuv interleaves them into the mirrored output row. The scaler, frame and
 * scratch buffers live in the converter, so steady playback reuses them.
 */
#include "ext/decode/Picture.h"

#include <libyuv/planar_functions.h>

#include <algorithm>

namespace decode {

namespace {

// BT.601 studio range in 8-bit fixed point, rounded: 1.164 = 298/256,
// 2.018 = 516/256, 0.391 = 100/256, 0.813 = 208/256, 1.596 = 409/256. Each
// colour is (298 Y + chroma term) >> 8, clamped; the chroma terms of a row of
// chroma samples are worked out once for the two rows that share it.

// The clones let the compiler use AVX2 where the processor has it; plain
// loops over separate arrays are what it vectorises. The sanitizers' runtimes
// cannot start under the clones' resolvers, so their builds go without.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVEX_VECTOR_CLONES
#else
#define ORVEX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
// Each constant folds in the -16 luma and -128 chroma offsets plus 128 for rounding: red is 298(Y
// - 16) + 409(Cr - 128) + 128, leaving 409 Cr - 56992; for Cr = 128 the term is -4640.
ORVEX_VECTOR_CLONES void MakeChromaTerms(const std::uint8_t* __restrict u,
                                         const std::uint8_t* __restrict v, int* __restrict red,
                                         int* __restrict green, int* __restrict blue, int samples) {
    for (int i = 0; i < samples; ++i) {
        const int cb = u[i];
        const int cr = v[i];
        red[i] = 409 * cr - 56992;
        green[i] = -100 * cb - 208 * cr + 34784;
        blue[i] = 516 * cb - 70688;
    }
}

// Drops the 8 fraction bits and clamps: Y = 235 with neutral chroma gives 298 x 235 - 4640 =
// 65390, which is 255; Y = 16 gives 128, which is 0.
inline std::uint8_t Level(int value) {
    return static_cast<std::uint8_t>(std::clamp(value >> 8, 0, 255));
}

// One row into three planes; pixel pairs share a chroma sample.
ORVEX_VECTOR_CLONES void RowToPlanes(const std::uint8_t* __restrict y, const int* __restrict red,
                                     const int* __restrict green, const int* __restrict blue,
                                     std::uint8_t* __restrict r, std::uint8_t* __restrict g,
                                     std::uint8_t* __restrict b, int width) {
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        const int left = 298 * y[2 * i];
        const int right = 298 * y[2 * i + 1];
        r[2 * i] = Level(left + red[i]);
        g[2 * i] = Level(left + green[i]);
        b[2 * i] = Level(left + blue[i]);
        r[2 * i + 1] = Level(right + red[i]);
        g[2 * i + 1] = Level(right + green[i]);
        b[2 * i + 1] = Level(right + blue[i]);
    }
    // An odd width leaves one pixel with a chroma sample of its own at index width / 2: for width
    // 5 that is sample 2 of 3.
    if (width % 2 != 0) {
        const int last = 298 * y[width - 1];
        r[width - 1] = Level(last + red[pairs]);
        g[width - 1] = Level(last + green[pairs]);
        b[width - 1] = Level(last + blue[pairs]);
    }
}

}  // namespace

void RowScratch::Fit(int width) {
    // One term of each colour per chroma sample, width rounded up, and one plane byte of each
    // colour per pixel; resize keeps the memory when the width does not grow.
    terms.resize(static_cast<size_t>((width + 1) / 2) * 3);
    planes.resize(static_cast<size_t>(width) * 3);
}

void Yuv420ToRgbBottomUp(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                         const std::uint8_t* v, int vStride, std::uint8_t* rgb, int width,
                         int height) {
    // A fresh scratch for every call, so this form allocates on every picture.
    RowScratch scratch;
    Yuv420ToRgbBottomUp(y, yStride, u, uStride, v, vStride, rgb, width, height, scratch);
}

void Yuv420ToRgbBottomUp(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                         const std::uint8_t* v, int vStride, std::uint8_t* rgb, int width,
                         int height, RowScratch& scratch) {
    const int samples = (width + 1) / 2;
    scratch.Fit(width);
    int* red = scratch.terms.data();
    int* green = red + samples;
    int* blue = green + samples;
    std::uint8_t* r = scratch.planes.data();
    std::uint8_t* g = r + width;
    std::uint8_t* b = g + width;
    const auto rowBytes = static_cast<std::ptrdiff_t>(width) * 3;
    for (int row = 0; row < height; ++row) {
        // Chroma terms change only on even rows and odd rows reuse them; with an odd height the
        // last row is even and reads chroma row (height - 1) / 2, present because chroma height
        // rounds up.
        if (row % 2 == 0) {
            const auto chromaRow = static_cast<std::ptrdiff_t>(row / 2);
            MakeChromaTerms(u + chromaRow * uStride, v + chromaRow * vStride, red, green, blue,
                            samples);
        }
        RowToPlanes(y + static_cast<std::ptrdiff_t>(row) * yStride, red, green, blue, r, g, b,
                    width);
        // Row 0 lands in the last output row: for width 3 and height 2 it starts at byte 9. Output
        // rows are packed at 3 x width bytes with no padding.
        libyuv::MergeRGBPlane(r, width, g, width, b, width, rgb + (height - 1 - row) * rowBytes,
                              static_cast<int>(rowBytes), width, 1);
    }
}

bool PictureConverter::Convert(const AVFrame* picture, std::vector<std::uint8_t>& rgb) {
    if (picture->width <= 0 || picture->height <= 0) {
        return false;
    }
    const AVFrame* yuv = picture;
    // Anything other than 4:2:0 not flagged as full range is converted first, since the
    // fixed-point maths assumes studio range.
    if (picture->format != AV_PIX_FMT_YUV420P || picture->color_range == AVCOL_RANGE_JPEG) {
        // sws_getCachedContext reuses the context when the parameters match and otherwise frees it
        // and returns a new one, so ownership is released into the call and taken back.
        scaler_.reset(sws_getCachedContext(scaler_.release(), picture->width, picture->height,
                                           static_cast<AVPixelFormat>(picture->format),
                                           picture->width, picture->height, AV_PIX_FMT_YUV420P,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr));
        // The intermediate frame is allocated again only when the picture size changes.
        if (!yuv_ || yuv_->width != picture->width || yuv_->height != picture->height) {
            yuv_.reset(av_frame_alloc());
            if (!yuv_) {
                return false;
            }
            yuv_->format = AV_PIX_FMT_YUV420P;
            yuv_->width = picture->width;
            yuv_->height = picture->height;
            if (av_frame_get_buffer(yuv_.get(), 0) < 0) {
                // Cleared so a frame without buffers is not reused on the next call.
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
                        yuv->data[2], yuv->linesize[2], rgb.data(), yuv->width, yuv->height,
                        scratch_);
    return true;
}

}  // namespace decode
