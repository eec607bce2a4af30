// The WiFi camera. Per picture: a 1280 x 720 JPEG from the camera into the
// mailbox beside libjpeg-turbo decoding the same bytes alone (the bulk of the
// work). Per stream: our library reading a 30 fps 1280 x 720 stream from the
// simulator for a few seconds beside curl reading the same stream, as pictures
// per second and CPU milliseconds per second of stream.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/CameraSamples.h"
#include "camera/WifiPicture.h"
#include "ext/ml_camera/ml_camera.h"
#include "frames/FrameMailbox.h"
#include "tests/common/NetworkCamera.h"
#include "tests/common/ToolRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kW = 1280;
constexpr int kH = 720;
constexpr auto kStreamTime = std::chrono::seconds(4);

void BM_WifiPictureToMailbox(benchmark::State& state) {
    const std::vector<std::uint8_t> jpeg = MjpgSample(kW, kH);
    WifiPicture picture;
    FrameMailbox mailbox;
    for (auto _ : state) {
        if (!picture.Convert(jpeg.data(), jpeg.size(), mailbox, {})) {
            state.SkipWithError("picture skipped");
            break;
        }
        FrameSlot* slot = mailbox.AcquireForRead();
        benchmark::DoNotOptimize(slot->data[0]);
        mailbox.ReleaseAfterRead(*slot);
    }
}

void BM_Peer_TurbojpegDecode(benchmark::State& state) {
    DecodeMjpgSampleWithTurbojpeg(state, kW, kH);
}

double CpuMs(const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

NetworkCamera StreamingCamera() {
    return NetworkCamera::Simulator(WIFI_CAMSIM, {"--size", "1280x720", "--fps", "30"});
}

void Report(benchmark::State& state, double pictures, double cpuMs, double seconds) {
    state.counters["pictures_per_s"] = pictures / seconds;
    state.counters["cpu_ms_per_s"] = cpuMs / seconds;
}

// The library's reader thread and the caller copying each picture out.
void BM_LibraryReadLoop(benchmark::State& state) {
    NetworkCamera camera = StreamingCamera();
    std::vector<unsigned char> buffer(ML_FRAME_BUFFER_SIZE);
    for (auto _ : state) {
        const int preview = ML_StartPreview(camera.Address().c_str());
        if (preview == 0) {
            state.SkipWithError("no stream");
            return;
        }
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = Clock::now();
        int pictures = 0;
        while (Clock::now() - start < kStreamTime) {
            pictures += ML_GetVideoFrame(preview, buffer.data(), nullptr) > 0 ? 1 : 0;
        }
        getrusage(RUSAGE_SELF, &after);
        ML_StopPreview(preview);
        Report(state, pictures, CpuMs(after) - CpuMs(before),
               std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// curl storing the same stream; its pictures are counted in the file afterwards.
void BM_Peer_CurlReadLoop(benchmark::State& state) {
    NetworkCamera camera = StreamingCamera();
    const std::string file = "/tmp/orvex-bench-curl-" + std::to_string(getpid());
    const std::string seconds = std::to_string(kStreamTime.count());
    for (auto _ : state) {
        const auto start = Clock::now();
        const int pid = StartProgram({"curl", "-s", "-o", file, "--max-time", seconds,
                                      "http://" + camera.Address() + "/stream"});
        int status = 0;
        rusage usage{};
        if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid) {
            state.SkipWithError("curl did not run");
            return;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        std::ifstream in(file, std::ios::binary);
        const std::string stream{std::istreambuf_iterator<char>(in), {}};
        int pictures = 0;
        for (std::size_t at = stream.find("--camsim"); at != std::string::npos;
             at = stream.find("--camsim", at + 1)) {
            ++pictures;
        }
        std::remove(file.c_str());
        Report(state, pictures, CpuMs(usage), elapsed);
    }
}

BENCHMARK(BM_WifiPictureToMailbox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_TurbojpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryReadLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Peer_CurlReadLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
