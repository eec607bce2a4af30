// Cost per camera sample of the UVC path at 1280 x 960: a YUY2 or MJPG sample
// into the mailbox as packed Y,U,V, beside the peer steps it is built from
// (libyuv, libjpeg-turbo) and OpenCV's equivalents when present.

#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>

#include <vector>

#include "bench/CameraSamples.h"
#include "capture/SampleGrabberCB.h"

#ifdef ORVEX_HAVE_OPENCV
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Times the capture path at 1280 × 960 for the two sample formats, beside the library and OpenCV
// steps it can be compared with. Each grabber run pushes one sample through OnFrame, then takes
// the filled slot from the mailbox and releases it before the next sample. The comparison steps
// work on the same generated samples but write into plain buffers, with no grabber or mailbox. The
// OpenCV comparisons are compiled only when OpenCV is present.
constexpr int kW = 1280;
constexpr int kH = 960;

// Sets up one grabber for the stream size, prepares its mailbox slots and enables it before any
// frame is given. The same RawFrame, pointing into the caller's sample, is offered on every
// iteration.
void RunGrabber(benchmark::State& state, int code, const std::vector<std::uint8_t>& sample,
                int stride) {
    CSampleGrabberCB grabber;
    grabber.SetStreamSize(kW, kH);
    grabber.Mailbox().PrepareSlots(kW, kH);
    grabber.SetEnabled(true);
    const RawFrame frame{code, kW, kH, stride, sample.data(), sample.size()};
    for (auto _ : state) {
        grabber.OnFrame(frame);
        // A null slot means OnFrame left nothing to read. The run stops with an error rather than
        // timing a dropped sample.
        FrameSlot* slot = grabber.Mailbox().AcquireForRead();
        if (!slot) {
            state.SkipWithError("sample dropped");
            break;
        }
        // Reading the first converted byte keeps the conversion from being optimised away.
        benchmark::DoNotOptimize(slot->data[0]);
        grabber.Mailbox().ReleaseAfterRead(*slot);
    }
}

void BM_Yuy2SampleToMailbox(benchmark::State& state) {
    // YUY2 uses two bytes per pixel, so each row is 2,560 bytes.
    RunGrabber(state, kFormatYuy2, Yuy2Sample(kW, kH), kW * 2);
}

void BM_MjpgSampleToMailbox(benchmark::State& state) {
    std::vector<std::uint8_t> jpeg = MjpgSample(kW, kH);
    // Reports the compressed size of the generated sample in kB, since the decode cost depends on
    // it.
    state.counters["jpeg_kB"] = static_cast<double>(jpeg.size()) / 1024.0;
    // The stride is 0 here because a JPEG has no fixed row length.
    RunGrabber(state, kFormatMjpg, jpeg, 0);
}

// The steps alone: the peers' share of the work above.
void BM_Peer_LibyuvYuy2ToArgb(benchmark::State& state) {
    std::vector<std::uint8_t> yuy2 = Yuy2Sample(kW, kH);
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(kW) * kH * 4);
    for (auto _ : state) {
        libyuv::YUY2ToARGB(yuy2.data(), kW * 2, argb.data(), kW * 4, kW, kH);
        benchmark::ClobberMemory();
    }
}

void BM_Peer_TurbojpegDecodeBgr(benchmark::State& state) {
    DecodeMjpgSampleWithTurbojpeg(state, kW, kH);
}

void BM_BgrToYuv444Alone(benchmark::State& state) {
    std::vector<std::uint8_t> bgr = CameraPicture(kW, kH);
    // Four bytes per pixel (4,915,200 bytes) gives the slot the same room a mailbox slot would
    // get.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kW) * kH * 4);
    FrameSlot slot;
    slot.data = buffer.data();
    slot.capacity = static_cast<std::int32_t>(buffer.size());
    for (auto _ : state) {
        BgrToYuv444(bgr.data(), slot, kW, kH, {});
        benchmark::ClobberMemory();
    }
}

#ifdef ORVEX_HAVE_OPENCV
void BM_Peer_OpenCvYuy2ToYCrCb(benchmark::State& state) {
    std::vector<std::uint8_t> yuy2 = Yuy2Sample(kW, kH);
    cv::Mat src(kH, kW, CV_8UC2, yuy2.data());
    cv::Mat bgr, ycrcb;
    for (auto _ : state) {
        // OpenCV needs two passes, YUYV to BGR and then BGR to YCrCb, where the library path uses
        // one.
        cv::cvtColor(src, bgr, cv::COLOR_YUV2BGR_YUYV);
        cv::cvtColor(bgr, ycrcb, cv::COLOR_BGR2YCrCb);
        benchmark::ClobberMemory();
    }
}

void BM_Peer_OpenCvImdecodeToYCrCb(benchmark::State& state) {
    std::vector<std::uint8_t> jpeg = MjpgSample(kW, kH);
    cv::Mat ycrcb;
    for (auto _ : state) {
        // imdecode allocates a new picture on every iteration, and that allocation is part of the
        // time.
        cv::Mat bgr = cv::imdecode(jpeg, cv::IMREAD_COLOR);
        cv::cvtColor(bgr, ycrcb, cv::COLOR_BGR2YCrCb);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Peer_OpenCvYuy2ToYCrCb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_OpenCvImdecodeToYCrCb)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Yuy2SampleToMailbox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MjpgSampleToMailbox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_LibyuvYuy2ToArgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_TurbojpegDecodeBgr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BgrToYuv444Alone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
