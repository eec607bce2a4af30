/*
 * Checks each routine's buffers and sizes, clamps its parameters to the ranges the kernels take,
 * and hands the work to the kernel set that frame_kernels::Kernels() returns; white balance is
 * worked out from a slot's stored means instead.
 */
#include "frames/PictureRoutines.h"

#include <algorithm>

#include "frames/FrameKernels.h"
#include "frames/FrameMailbox.h"

namespace {

bool Usable(const void* src, const void* dst, std::int32_t width, std::int32_t height) {
    return src != nullptr && dst != nullptr && width > 0 && height > 0;
}

std::int64_t PixelCount(std::int32_t width, std::int32_t height) {
    // The product is widened to 64 bits before multiplying, so 50000 x 50000 gives 2,500,000,000
    // rather than overflowing int32.
    return std::int64_t{width} * height;
}

}  // namespace

void ApplyBrightness(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                     std::int32_t height, std::int32_t gain) {
    if (!Usable(src, dst, width, height)) {
        return;
    }
    // Any gain from 65535 up saturates every non-zero luma, so the clamp keeps
    // the products in 32 bits without changing a result.
    gain = std::clamp(gain, 0, 65535);
    frame_kernels::Kernels().applyBrightness(src, dst, PixelCount(width, height), gain);
}

void SharpenLuma(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, std::int32_t level, std::int32_t threshold) {
    if (!Usable(src, dst, width, height)) {
        return;
    }
    // An out-of-range level picks the nearest strength, so 7 becomes 3.
    level = std::clamp(level, 0, 3);
    // |L| never exceeds 8 x 255, and any threshold below 0 lets every pixel
    // through, so this clamp changes no result and keeps -threshold defined.
    threshold = std::clamp(threshold, -1, 2040);
    frame_kernels::Kernels().sharpenLuma(src, dst, width, height, level, threshold);
}

void DigitalZoom(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, std::int32_t zoomStep) {
    if (!Usable(src, dst, width, height)) {
        return;
    }
    // The step is clamped before indexing, so 12 reads entry 8, and the kernel receives the
    // reciprocal of that factor.
    const float k = 1.0f / frame_kernels::kZoomFactor[std::clamp(zoomStep, 0, 8)];
    frame_kernels::Kernels().digitalZoom(src, dst, width, height, k);
}

void ApplyNbi(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    if (src == nullptr || dst == nullptr || pixelCount <= 0) {
        return;
    }
    frame_kernels::Kernels().applyNbi(src, dst, pixelCount);
}

void MakeGrey(std::uint8_t* buffer, std::int32_t width, std::int32_t height) {
    // The buffer goes in as both source and destination because the conversion runs in place.
    if (!Usable(buffer, buffer, width, height)) {
        return;
    }
    frame_kernels::Kernels().makeGrey(buffer, PixelCount(width, height));
}

std::optional<WhiteBalanceGains> ComputeWhiteBalance(const FrameSlot& slot) {
    // Written as !(x > 0.0001) so that a NaN mean also gives no gains.
    if (!(slot.meanR > 0.0001) || !(slot.meanB > 0.0001)) {
        return std::nullopt;
    }
    // The gains, in 1/256 units, pull red and blue to the green mean: meanG 100, meanR 80 and
    // meanB 125 give 320 and 204.8.
    const float red = slot.meanG * 256 / slot.meanR;
    const float blue = slot.meanG * 256 / slot.meanB;
    // Adding 0.5 before truncating rounds non-negative values to the nearest integer, so 204.8
    // becomes 205.
    return WhiteBalanceGains{static_cast<std::int32_t>(static_cast<double>(red) + 0.5),
                             static_cast<std::int32_t>(static_cast<double>(blue) + 0.5)};
}
