// The camera-picture converter for CPUs with AVX-VNNI, whose vpdpwssd adds a
// multiply-add into a sum in one instruction: the same bytes and sums as the
// AVX2 build, about a tenth faster. Only the functions between the target
// pragmas may use AVX-VNNI; Available() runs on any x86-64.

#include "frames/FrameKernels.h"
#include "frames/FrameKernelsAvx2.h"

namespace frame_kernels::avxvnni {

bool Available() {
    static const bool available =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avxvnni");
    return available;
}

}  // namespace frame_kernels::avxvnni

#pragma GCC push_options
#pragma GCC target("avx2,avxvnni")
#include "frames/Yuv444Blocks.h"

namespace frame_kernels::avxvnni {
namespace {

struct DotProduct {
    static __m256i Add(__m256i sum, __m256i a, __m256i b) {
        return _mm256_dpwssd_avx_epi32(sum, a, b);
    }
};

}  // namespace

void ToYuv444(const YuvJob& job, ChannelSums& sums) {
    avx2::Yuv444Blocks<DotProduct>::Convert(job, sums);
}

}  // namespace frame_kernels::avxvnni
#pragma GCC pop_options
