/*
 * Builds the kernel table once: all scalar entries first, all replaced by AVX2 ones where
 * avx2::Available() is true. Then, independently, toYuv444 alone is replaced by AVX-VNNI where
 * avxvnni::Available() is true. Kernels keeps the result in a function-local static.
 */
#include "frames/FrameKernels.h"

namespace frame_kernels {
namespace {

KernelTable Choose() {
    KernelTable table{scalar::ToYuv444,    scalar::Yuv444ToBgra, scalar::ApplyBrightness,
                      scalar::SharpenLuma, scalar::DigitalZoom,  scalar::ApplyNbi,
                      scalar::MakeGrey};
    if (avx2::Available()) {
        table = {avx2::ToYuv444,    avx2::Yuv444ToBgra, avx2::ApplyBrightness, avx2::SharpenLuma,
                 avx2::DigitalZoom, avx2::ApplyNbi,     avx2::MakeGrey};
    }
    if (avxvnni::Available()) {
        table.toYuv444 = avxvnni::ToYuv444;
    }
    return table;
}

}  // namespace

const KernelTable& Kernels() {
    static const KernelTable table = Choose();
    return table;
}

}  // namespace frame_kernels
