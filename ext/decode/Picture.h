#pragma once
// Decoded pictures to the callback's record: 24-bit red, green, blue, rows
// bottom-up, with the same colours as the program's first-frame reader (BT.601
// studio range in 8-bit fixed point), so nothing shifts when a clip starts
// playing over its first picture.

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>
#include <vector>

namespace decode {

// The conversion's work space for one row, kept from picture to picture.
struct RowScratch {
    void Fit(int width);
    std::vector<int> terms;            // the red, green and blue chroma terms
    std::vector<std::uint8_t> planes;  // the red, green and blue planes
};

// A width x height planar 4:2:0 studio-range picture (chroma at half width and
// height, rounded up) into `rgb`: 3 bytes a pixel, the bottom row first.
void Yuv420ToRgbBottomUp(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                         const std::uint8_t* v, int vStride, std::uint8_t* rgb, int width,
                         int height);
// The same with work space the caller keeps, so no picture allocates.
void Yuv420ToRgbBottomUp(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                         const std::uint8_t* v, int vStride, std::uint8_t* rgb, int width,
                         int height, RowScratch& scratch);

class PictureConverter {
  public:
    // Converts `picture` into `rgb` (resized to fit). Pictures in another
    // layout or in full range go through swscale to studio-range 4:2:0 first,
    // as the first-frame reader does. False when that fails.
    bool Convert(const AVFrame* picture, std::vector<std::uint8_t>& rgb);

  private:
    struct ScalerDeleter {
        void operator()(SwsContext* c) const { sws_freeContext(c); }
    };
    struct FrameDeleter {
        void operator()(AVFrame* f) const { av_frame_free(&f); }
    };
    std::unique_ptr<SwsContext, ScalerDeleter> scaler_;
    std::unique_ptr<AVFrame, FrameDeleter> yuv_;
    RowScratch scratch_;
};

}  // namespace decode
