// The live view at 1280 x 960: CPU per picture from a camera sample to the
// published picture (YUY2 and MJPG, with edge, zoom and each colour mode),
// CPU per paint of a 1920 x 1080 live window, and the latency from a sample's
// arrival to the end of the paint that shows it. Peers: libyuv and
// libjpeg-turbo converting the same sample straight to a displayable picture
// (the least any viewer does), and Qt drawing the picture alone. Formats:
// 3 YUY2, 5 MJPG; variants: 0 plain, 1 edge, 2 zoom, 3 NBI, 4 B&W.

#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/CameraSamples.h"
#include "capture/SampleGrabberCB.h"
#include "capture/VirtualBackend.h"
#include "live/LiveDisplay.h"
#include "live/LivePainter.h"
#include "live/LiveValues.h"
#include "live/VideoPipeline.h"
#include "live/VideoWnd.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 960;
constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

enum Variant : int { kPlain, kEdge, kZoom, kNbi, kGrey };

// The sample as a camera delivers it, with the RawFrame that points into it.
struct Sample {
    explicit Sample(int code)
        : bytes(code == kFormatYuy2 ? Yuy2Sample(kW, kH) : MjpgSample(kW, kH)),
          frame{code, kW, kH, code == kFormatYuy2 ? kW * 2 : 0, bytes.data(), bytes.size()} {}
    std::vector<std::uint8_t> bytes;
    RawFrame frame;
};

void SetVariant(LiveValues& values, int variant) {
    values.edgeLevel = variant == kEdge ? 2 : 0;
    values.zoomStep = variant == kZoom ? 2 : 0;
    values.colourMode = variant == kNbi ? 1 : variant == kGrey ? 2 : 0;
}

// Everything one picture costs between the camera and the screen but the
// paint: the streaming thread's conversion into the mailbox, the video
// thread's processing, and the copy into the display picture.
void BM_LivePath(benchmark::State& state) {
    const Sample sample(static_cast<int>(state.range(0)));
    LiveValues values;
    SetVariant(values, static_cast<int>(state.range(1)));
    CSampleGrabberCB grabber;
    grabber.SetStreamSize(kW, kH);
    grabber.Mailbox().PrepareSlots(kW, kH);
    grabber.SetEnabled(true);
    VideoPipeline pipeline;
    pipeline.Prepare(kW, kH);
    LiveDisplay display;
    for (auto _ : state) {
        grabber.OnFrame(sample.frame);
        FrameSlot* slot = grabber.Mailbox().AcquireForRead();
        if (slot == nullptr) {
            state.SkipWithError("sample dropped");
            break;
        }
        pipeline.TakePicture(*slot, values.brightness);
        grabber.Mailbox().ReleaseAfterRead(*slot);
        display.Publish(pipeline.Finish(values), kW, kH);
    }
}
BENCHMARK(BM_LivePath)
    ->ArgNames({"format", "variant"})
    ->ArgsProduct({{kFormatYuy2, kFormatMjpg}, {kPlain, kEdge, kZoom, kNbi, kGrey}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Peers: the sample straight to a 32-bit picture by libyuv or libjpeg-turbo,
// then the same copy into the display picture.
void BM_Peer_LibyuvYuy2ToDisplay(benchmark::State& state) {
    const Sample sample(kFormatYuy2);
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(kW) * kH * 4);
    LiveDisplay display;
    for (auto _ : state) {
        libyuv::YUY2ToARGB(sample.bytes.data(), kW * 2, argb.data(), kW * 4, kW, kH);
        display.Publish(argb.data(), kW, kH);
    }
}
BENCHMARK(BM_Peer_LibyuvYuy2ToDisplay)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_Peer_TurbojpegToDisplay(benchmark::State& state) {
    const Sample sample(kFormatMjpg);
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kW) * kH * 4);
    LiveDisplay display;
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        tjDecompress2(tj, sample.bytes.data(), sample.bytes.size(), bgra.data(), kW, 0, kH,
                      TJPF_BGRA, 0);
        display.Publish(bgra.data(), kW, kH);
    }
    tjDestroy(tj);
}
BENCHMARK(BM_Peer_TurbojpegToDisplay)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

QImage DisplayedPicture() {
    std::vector<std::uint8_t> bgr = CameraPicture(kW, kH);
    QImage picture(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y) {
        libyuv::RGB24ToARGB(bgr.data() + static_cast<std::size_t>(y) * kW * 3, kW * 3,
                            picture.scanLine(y), kW * 4, kW, 1);
    }
    return picture;
}

// One repaint of a full-HD live window: the picture scaled to 1440 x 1080 (or
// two pictures in a dual layout), the notice badge and the three text lines.
void BM_PaintLiveWindow(benchmark::State& state) {
    QImage window(kScreenW, kScreenH, QImage::Format_RGB32);
    LiveScene scene;
    scene.live = DisplayedPicture();
    scene.stored = scene.live.copy();
    scene.dualScreen = static_cast<int>(state.range(0));
    scene.notice = {true, false, "X 1.40"};
    scene.patient = QStringLiteral("default");
    scene.now = std::time(nullptr);
    for (auto _ : state) {
        QPainter painter(&window);
        PaintLiveScene(painter, window.rect(), scene);
    }
}
// Qt scales large pictures on its worker threads: CPU is counted for the whole process.
BENCHMARK(BM_PaintLiveWindow)
    ->ArgName("dual")
    ->Arg(0)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Peer: Qt drawing the picture alone, smoothly scaled into the same place.
void BM_Peer_QtDrawScaledPicture(benchmark::State& state) {
    QImage window(kScreenW, kScreenH, QImage::Format_RGB32);
    const QImage picture = DisplayedPicture();
    for (auto _ : state) {
        QPainter painter(&window);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(240, 0, 1440, 1080), picture);
    }
}
BENCHMARK(BM_Peer_QtDrawScaledPicture)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A picture source whose samples the benchmark hands in itself, converted by
// the real grabber as a camera's streaming thread would.
class HandFedSource : public LiveSource {
  public:
    HandFedSource() {
        grabber_.SetStreamSize(kW, kH);
        grabber_.Mailbox().PrepareSlots(kW, kH);
        grabber_.SetEnabled(true);
    }
    void Feed(const RawFrame& frame) { grabber_.OnFrame(frame); }

    void StartGrabbing() override {}
    FrameMailbox* Mailbox() override { return &grabber_.Mailbox(); }
    int ReadMode() override { return 0; }
    int TakeKey() override { return 0; }
    void SetColourParams(const ColourParams& params) override { grabber_.SetColourParams(params); }

  private:
    CSampleGrabberCB grabber_;
};

// The live window, telling when a paint that showed a new picture has ended.
class TimedVideoWnd : public CVideoWnd {
  public:
    using CVideoWnd::CVideoWnd;
    qint64 lastPainted = 0;  // cache key of the picture of the last paint
    bool newPicturePainted = false;

  protected:
    void paintEvent(QPaintEvent* event) override {
        CVideoWnd::paintEvent(event);
        const qint64 key = Display().Picture().cacheKey();
        if (key != lastPainted) {
            lastPainted = key;
            newPicturePainted = true;
        }
    }
};

// Wall time from a sample's arrival at the grabber to the end of the paint that
// shows it, through the real video thread and the interface thread's event loop
// (offscreen, so the final copy to the screen is not counted).
void BM_LatencySampleToPaint(benchmark::State& state) {
    const Sample sample(static_cast<int>(state.range(0)));
    HandFedSource* source = nullptr;
    TimedVideoWnd window(std::make_unique<VirtualBackend>(std::vector<VirtualCameraSpec>{}));
    window.SetWifiOpener([&source]() -> std::unique_ptr<LiveSource> {
        auto made = std::make_unique<HandFedSource>();
        source = made.get();
        return made;
    });
    window.resize(kScreenW, kScreenH);
    window.show();
    if (!window.OpenVideo(LiveProfile{.wifi = 1})) {
        state.SkipWithError("live view did not open");
        return;
    }
    std::vector<double> latencies;
    QTimer wake;  // bounds each wait for events below
    wake.start(50);
    for (auto _ : state) {
        window.newPicturePainted = false;
        QElapsedTimer clock;
        clock.start();
        source->Feed(sample.frame);
        // Sleeps until the video thread's repaint request arrives, so this thread
        // takes no core from the video thread meanwhile.
        while (!window.newPicturePainted && clock.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e3);
    }
    window.CloseVideo();
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p95_ms"] = latencies[latencies.size() * 95 / 100];
        state.counters["max_ms"] = latencies.back();
    }
}
// A fixed count of samples, so that the percentiles have enough of them
// however slow the machine is (a time limit gave one sample on a loaded one).
BENCHMARK(BM_LatencySampleToPaint)
    ->ArgName("format")
    ->Arg(kFormatYuy2)
    ->Arg(kFormatMjpg)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
