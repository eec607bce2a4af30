// The scalar reference kernels: a direct reading of the pixel formulas.

#include <cstring>

#include "frames/FrameKernels.h"

namespace frame_kernels::scalar {

// Writes output columns from xBegin onwards; earlier columns are neither written nor added to the
// sums. The sums only accumulate here, so the caller sets their starting values.
void ToYuv444Row(const YuvJob& job, const std::uint8_t* in, std::uint8_t* out, std::int32_t xBegin,
                 ChannelSums& sums) {
    out += 3 * xBegin;
    for (std::int32_t x = xBegin; x < job.width; ++x, out += 3) {
        // With rightToLeft the row is mirrored: output column 0 reads the last stored pixel, width
        // - 1.
        const std::uint8_t* p = in + 3 * (job.rightToLeft ? job.width - 1 - x : x);
        // redFirst selects the stored byte order: red is in byte 0 when it is set; otherwise blue
        // is in byte 0 and red in byte 2.
        const std::int32_t r = job.redFirst ? p[0] : p[2];
        const std::int32_t g = p[1];
        const std::int32_t b = job.redFirst ? p[2] : p[0];
        PixelToYuv(r, g, b, job.gainR, job.gainB, out);
        // The r, g and b sums take the stored values before any gain; the y, u and v sums take the
        // bytes just written.
        sums.r += static_cast<std::uint64_t>(r);
        sums.g += static_cast<std::uint64_t>(g);
        sums.b += static_cast<std::uint64_t>(b);
        sums.y += out[0];
        sums.u += out[1];
        sums.v += out[2];
    }
}

void ToYuv444(const YuvJob& job, ChannelSums& sums) {
    const std::size_t stride = std::size_t{3} * static_cast<std::size_t>(job.width);
    for (std::int32_t row = 0; row < job.height; ++row) {
        // Without topDown the rows are stored bottom-up, so output row 0 comes from stored row
        // height - 1.
        const std::int32_t stored = job.topDown ? row : job.height - 1 - row;
        ToYuv444Row(job, job.src + stride * static_cast<std::size_t>(stored),
                    job.dst + stride * static_cast<std::size_t>(row), 0, sums);
    }
}

void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    for (std::int64_t i = 0; i < pixelCount; ++i, src += 3, dst += 4) {
        PixelToBgra(src[0], src[1], src[2], dst);
    }
}

void ApplyBrightness(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount,
                     std::int32_t gain) {
    for (std::int64_t i = 0; i < pixelCount; ++i, src += 3, dst += 3) {
        // A gain of 256 leaves the luma unchanged. For example, luma 200 with gain 384 gives 300,
        // which is clamped to 255. U and V are copied as they are.
        const std::int32_t y = (src[0] * gain) >> 8;
        dst[0] = static_cast<std::uint8_t>(y > 255 ? 255 : y);
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

void SharpenLuma(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, std::int32_t level, std::int32_t threshold) {
    // level is used as an index into kSharpenStrength, so it must lie inside that table.
    const float strength = kSharpenStrength[level];
    const std::size_t stride = std::size_t{3} * static_cast<std::size_t>(width);
    const std::size_t last = stride * static_cast<std::size_t>(height - 1);
    std::memcpy(dst, src, stride);
    std::memcpy(dst + last, src + last, stride);
    // The first and last rows, and the first and last pixel of each inner row, have no full set of
    // 8 neighbours, so they are copied unchanged.
    for (std::int32_t row = 1; row < height - 1; ++row) {
        const std::uint8_t* in = src + stride * static_cast<std::size_t>(row);
        std::uint8_t* out = dst + stride * static_cast<std::size_t>(row);
        std::memcpy(out, in, 3);
        std::memcpy(out + stride - 3, in + stride - 3, 3);
        for (std::int32_t x = 1; x < width - 1; ++x) {
            const std::uint8_t* c = in + 3 * x;
            const auto s = static_cast<std::ptrdiff_t>(stride);
            // s steps one row and 3 steps one pixel, so these are the luma bytes of the 8
            // neighbours; the Laplacian then lies in -2040..2040.
            const std::int32_t neighbours =
                c[-s - 3] + c[-s] + c[-s + 3] + c[-3] + c[3] + c[s - 3] + c[s] + c[s + 3];
            const std::int32_t laplacian = 8 * c[0] - neighbours;
            std::int32_t y = c[0];
            // The test is strict: a Laplacian equal to threshold leaves the pixel unchanged.
            if (laplacian > threshold || laplacian < -threshold) {
                y = ClampByte(y + SharpenDelta(laplacian, strength));
            }
            out[3 * x] = static_cast<std::uint8_t>(y);
            out[3 * x + 1] = c[1];
            out[3 * x + 2] = c[2];
        }
    }
}

void DigitalZoom(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, float k) {
    const std::size_t stride = std::size_t{3} * static_cast<std::size_t>(width);
    const std::int32_t x0 = ZoomOffset(width, k);
    const std::int32_t y0 = ZoomOffset(height, k);
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* in =
            src + stride * static_cast<std::size_t>(ZoomSource(row, k, y0, height));
        std::uint8_t* out = dst + stride * static_cast<std::size_t>(row);
        for (std::int32_t x = 0; x < width; ++x, out += 3) {
            // Each output pixel copies all three bytes of its source pixel.
            std::memcpy(out, in + 3 * ZoomSource(x, k, x0, width), 3);
        }
    }
}

void ApplyNbi(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    for (std::int64_t i = 0; i < pixelCount; ++i, src += 4, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        // Byte 2 of each 4-byte pixel is cleared; the other three bytes are kept.
        dst[2] = 0;
        dst[3] = src[3];
    }
}

void MakeGrey(std::uint8_t* buffer, std::int64_t pixelCount) {
    // From the last pixel down: pixel i's 4 output bytes start at 4i >= 3i, so they
    // only cover input bytes of pixels already converted.
    for (std::int64_t i = pixelCount - 1; i >= 0; --i) {
        const std::uint8_t y = buffer[3 * i];
        std::uint8_t* out = buffer + 4 * i;
        // y is read before any write; the three colour bytes take y and the fourth byte is set to
        // 255.
        out[0] = y;
        out[1] = y;
        out[2] = y;
        out[3] = 255;
    }
}

}  // namespace frame_kernels::scalar
