// The cost of dewarping the live picture at 1280 × 960: our remap through the program's
// map, against a plain copy of the picture (the floor) and OpenCV's nearest-neighbour remap
// with the same map on one thread; and the one-off cost of building that map.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "frames/Remap.h"
#include "live/Dewarper.h"
#include "rectilib/Rectilib.h"

#ifdef ORVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Times dewarping against a plain copy of the picture and OpenCV's nearest-neighbour remap, plus
// the cost of building the map. One fixture holds a random BGRA picture, an output buffer and the
// program's dewarp map. It is built on first use and shared by the copy, remap and OpenCV runs, so
// building the map stays outside their timed loops. BM_CreateDewap2Map keeps its own map so that
// building it is the only thing it times. Each timed loop ends with ClobberMemory so the output
// writes are kept.
constexpr int kWidth = Dewarper::kMapWidth;
constexpr int kHeight = Dewarper::kMapHeight;
// The product is taken in std::size_t, not int. At 1280 × 960 it is 1,228,800 pixels, or 4,915,200
// bytes per BGRA picture.
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;

struct Fixture {
    std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(4 * kPixels);
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(4 * kPixels);
    // Two 16-bit values per output pixel, laid out the way OpenCV reads a two-channel map.
    std::vector<std::uint16_t> map = std::vector<std::uint16_t>(2 * kPixels);

    Fixture() {
        // A fixed seed gives the same picture bytes on every run.
        std::mt19937 random(7);
        for (std::uint8_t& byte : picture) {
            byte = static_cast<std::uint8_t>(random());
        }
        const TDewapDataFormat p = Dewarper::ProgramParams();
        RLB_CreateDewap2Map(&p, map.data());
    }
};

Fixture& Shared() {
    // A function-local static, so the fixture is built once, on the first benchmark that calls
    // this.
    static Fixture fixture;
    return fixture;
}

void SetPictureCounters(benchmark::State& state) {
    // Counts one whole BGRA picture per iteration. For example, 100 iterations report 491,520,000
    // bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 4 * kPixels));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_CopyPicture(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        std::memcpy(f.out.data(), f.picture.data(), f.picture.size());
        benchmark::ClobberMemory();
    }
    SetPictureCounters(state);
}

void BM_RemapBgra(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        RemapBgra(f.picture.data(), kWidth, kHeight, f.out.data(), kWidth, kHeight, f.map.data());
        benchmark::ClobberMemory();
    }
    SetPictureCounters(state);
}

#ifdef ORVEX_HAVE_OPENCV
void BM_OpenCvRemapNearest(benchmark::State& state) {
    Fixture& f = Shared();
    // Limits OpenCV to one thread so its time is not spread across cores.
    cv::setNumThreads(1);
    // The map's values are below 32768, so its bytes are already OpenCV's CV_16SC2 map.
    const cv::Mat map(kHeight, kWidth, CV_16SC2, f.map.data());
    // These Mats wrap the fixture's buffers without copying. Because out already has the right
    // size and type, remap writes straight into f.out.
    const cv::Mat picture(kHeight, kWidth, CV_8UC4, f.picture.data());
    cv::Mat out(kHeight, kWidth, CV_8UC4, f.out.data());
    for (auto _ : state) {
        // Map entries that point outside the picture come out as opaque black.
        cv::remap(picture, out, map, cv::noArray(), cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                  cv::Scalar(0, 0, 0, 255));
        benchmark::ClobberMemory();
    }
    SetPictureCounters(state);
}
BENCHMARK(BM_OpenCvRemapNearest)->Unit(benchmark::kMillisecond);
#endif

void BM_CreateDewap2Map(benchmark::State& state) {
    const TDewapDataFormat p = Dewarper::ProgramParams();
    std::vector<std::uint16_t> map(2 * kPixels);
    for (auto _ : state) {
        // DoNotOptimize keeps the call's result, so the build cannot be dropped.
        benchmark::DoNotOptimize(RLB_CreateDewap2Map(&p, map.data()));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateDewap2Map)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
