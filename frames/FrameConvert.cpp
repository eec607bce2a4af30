/*
 * Checks the pointers, sizes and slot capacity, describes the picture as a YuvJob, and runs the
 * toYuv444 kernel that Kernels() chose for this CPU. The whole-picture converters write the six
 * means at once. The band converter instead keeps its sums across Band calls and writes the means
 * only in Finish. Start must come first, then one Band call per band, then Finish.
 */
#include "frames/FrameConvert.h"

#include "frames/FrameKernels.h"
#include "frames/FrameMailbox.h"

namespace {

using frame_kernels::ChannelSums;
using frame_kernels::YuvJob;

// The product is taken in 64 bits so that width × height × 3 cannot overflow: 1920 × 1080 needs
// 6,220,800 bytes.
bool Fits(const FrameSlot& dst, std::int32_t width, std::int32_t height) {
    return dst.data != nullptr && width > 0 && height > 0 &&
           std::int64_t{width} * height * 3 <= dst.capacity;
}

// Each mean is its sum divided by the pixel count, in single precision.
void WriteMeans(FrameSlot& dst, const ChannelSums& sums, std::int32_t width, std::int32_t height) {
    const auto count = static_cast<float>(std::int64_t{width} * height);
    dst.meanR = static_cast<float>(sums.r) / count;
    dst.meanG = static_cast<float>(sums.g) / count;
    dst.meanB = static_cast<float>(sums.b) / count;
    dst.meanY = static_cast<float>(sums.y) / count;
    dst.meanU = static_cast<float>(sums.u) / count;
    dst.meanV = static_cast<float>(sums.v) / count;
}

bool ToYuv444(const std::uint8_t* src, FrameSlot& dst, std::int32_t width, std::int32_t height,
              const ColourParams& params, bool redFirst, bool rightToLeft) {
    if (src == nullptr || !Fits(dst, width, height)) {
        return false;
    }
    // The source is stored bottom-up, so taking its rows first to last (topDown) is what turns the
    // picture upside down when flip > 0.
    const YuvJob job{src,         dst.data,     width,       height, redFirst, params.flip > 0,
                     rightToLeft, params.gainR, params.gainB};
    ChannelSums sums;
    frame_kernels::Kernels().toYuv444(job, sums);
    WriteMeans(dst, sums, width, height);
    return true;
}

}  // namespace

bool BgrToYuv444(const std::uint8_t* src, FrameSlot& dst, std::int32_t width, std::int32_t height,
                 const ColourParams& params) {
    // For B,G,R the mirror flag maps directly to rightToLeft; RgbToYuv444 below inverts it.
    return ToYuv444(src, dst, width, height, params, false, params.mirror > 0);
}

bool BgrBandsToYuv444::Start(FrameSlot& dst, std::int32_t width, std::int32_t height,
                             const ColourParams& params) {
    // A null dst_ makes every Band return false and Finish do nothing until a later Start
    // succeeds.
    dst_ = Fits(dst, width, height) ? &dst : nullptr;
    width_ = width;
    height_ = height;
    params_ = params;
    // The sums are cleared so that a converter reused for the next picture does not carry the last
    // one's totals.
    sums_ = {};
    return dst_ != nullptr;
}

bool BgrBandsToYuv444::Band(const std::uint8_t* bgr, std::int32_t firstRow, std::int32_t rows) {
    // The bound is written as a subtraction so that firstRow + rows cannot overflow. With height
    // 480, firstRow 470 and rows 16, 16 > 10 rejects the band.
    if (dst_ == nullptr || bgr == nullptr || firstRow < 0 || rows <= 0 ||
        rows > height_ - firstRow) {
        return false;
    }
    // Top-down rows are the stored rows read first to last; upside down, the
    // band lands at the mirrored place with its rows read last to first.
    const bool flip = params_.flip > 0;
    // With height 480, firstRow 0, rows 16 and flip set, outRow is 464, so the band fills rows 464
    // to 479 read last to first.
    const std::int32_t outRow = flip ? height_ - firstRow - rows : firstRow;
    const YuvJob job{bgr,
                     dst_->data + std::size_t{3} * static_cast<std::size_t>(width_) *
                                      static_cast<std::size_t>(outRow),
                     width_,
                     rows,
                     false,
                     !flip,
                     params_.mirror > 0,
                     params_.gainR,
                     params_.gainB};
    // Each band adds into sums_, so after the last band they cover the whole picture.
    frame_kernels::Kernels().toYuv444(job, sums_);
    return true;
}

void BgrBandsToYuv444::Finish() {
    if (dst_ != nullptr) {
        WriteMeans(*dst_, sums_, width_, height_);
    }
}

bool RgbToYuv444(const std::uint8_t* src, FrameSlot& dst, std::int32_t width, std::int32_t height,
                 const ColourParams& params) {
    return ToYuv444(src, dst, width, height, params, true, params.mirror == 0);
}

void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    // Null pointers or a count of zero or less return without writing anything.
    if (src == nullptr || dst == nullptr || pixelCount <= 0) {
        return;
    }
    frame_kernels::Kernels().yuv444ToBgra(src, dst, pixelCount);
}
