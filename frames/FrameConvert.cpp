#include "frames/FrameConvert.h"

#include "frames/FrameKernels.h"
#include "frames/FrameMailbox.h"

namespace {

using frame_kernels::ChannelSums;
using frame_kernels::YuvJob;

bool ToYuv444(const std::uint8_t* src, FrameSlot& dst, std::int32_t width, std::int32_t height,
              const ColourParams& params, bool redFirst, bool rightToLeft) {
    if (src == nullptr || dst.data == nullptr || width <= 0 || height <= 0 ||
        std::int64_t{width} * height * 3 > dst.capacity) {
        return false;
    }
    const YuvJob job{src,         dst.data,     width,       height, redFirst, params.flip > 0,
                     rightToLeft, params.gainR, params.gainB};
    ChannelSums sums;
    frame_kernels::Kernels().toYuv444(job, sums);
    const auto count = static_cast<float>(std::int64_t{width} * height);
    dst.meanR = static_cast<float>(sums.r) / count;
    dst.meanG = static_cast<float>(sums.g) / count;
    dst.meanB = static_cast<float>(sums.b) / count;
    dst.meanY = static_cast<float>(sums.y) / count;
    dst.meanU = static_cast<float>(sums.u) / count;
    dst.meanV = static_cast<float>(sums.v) / count;
    return true;
}

}  // namespace

bool BgrToYuv444(const std::uint8_t* src, FrameSlot& dst, std::int32_t width, std::int32_t height,
                 const ColourParams& params) {
    return ToYuv444(src, dst, width, height, params, false, params.mirror > 0);
}

bool RgbToYuv444(const std::uint8_t* src, FrameSlot& dst, std::int32_t width, std::int32_t height,
                 const ColourParams& params) {
    return ToYuv444(src, dst, width, height, params, true, params.mirror == 0);
}

void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    if (src == nullptr || dst == nullptr || pixelCount <= 0) {
        return;
    }
    frame_kernels::Kernels().yuv444ToBgra(src, dst, pixelCount);
}
