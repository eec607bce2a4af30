// Playback of a 1080p recording written as the recorder writes it: CPU per
// picture, between the first and the last picture shown (opening the clip
// is not counted), from the file to the picture in the viewer (libdecode reading,
// decoding, pacing and converting, the playback's conversion to 32-bit and the
// copy into the viewer's picture), against FFmpeg decoding and swscale to BGRA
// of the same file in the same run, and the share of one core that playing at
// 20 pictures a second takes.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "record/FfmpegPtr.h"
#include "tests/common/Pictures.h"
#include "tests/common/TestRecording.h"
#include "viewer/DecodePlayback.h"
#include "viewer/ImageWnd.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 60;  // 3 s at 20 a second

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

const std::string& Clip() {
    static const std::string path = [] {
        std::string pattern = (fs::temp_directory_path() / "orvex-bench-XXXXXX").string();
        const fs::path folder = mkdtemp(pattern.data());
        std::vector<std::vector<uint8_t>> pictures;
        for (int i = 0; i < kPictures; ++i) {
            pictures.push_back(MovingPicture(kWidth, kHeight, i));
        }
        const std::string file = (folder / "clip.mp4").string();
        WriteRecording(file, kWidth, kHeight, pictures);
        return file;
    }();
    return path;
}

// The peer: FFmpeg's decoder (default threads, as libdecode uses it) and
// swscale to BGRA, as fast as it goes. CPU seconds per picture.
double PeerCpuPerPicture() {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, Clip().c_str(), nullptr, nullptr) < 0) {
        return 0;
    }
    ffmpeg::InputPtr input(context);
    avformat_find_stream_info(context, nullptr);
    const int stream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(context->streams[stream]->codecpar->codec_id);
    ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), context->streams[stream]->codecpar);
    avcodec_open2(decoder.get(), codec, nullptr);
    ffmpeg::FramePtr picture(av_frame_alloc());
    ffmpeg::PacketPtr packet(av_packet_alloc());
    std::vector<uint8_t> bgra(static_cast<size_t>(kWidth) * kHeight * 4);
    SwsContext* scaler = nullptr;
    int pictures = 0;
    const double start = CpuSeconds();
    const auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), picture.get()) >= 0) {
            scaler =
                sws_getCachedContext(scaler, picture->width, picture->height,
                                     static_cast<AVPixelFormat>(picture->format), kWidth, kHeight,
                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t* planes[1] = {bgra.data()};
            const int strides[1] = {kWidth * 4};
            sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, planes,
                      strides);
            benchmark::DoNotOptimize(bgra.data());
            ++pictures;
        }
    };
    while (av_read_frame(context, packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            avcodec_send_packet(decoder.get(), packet.get());
            receive();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    const double cpu = CpuSeconds() - start;
    sws_freeContext(scaler);
    return pictures > 0 ? cpu / pictures : 0;
}

// Hands the pictures to the viewer, counts them and notes the CPU and wall
// time at the first and the last, so that opening the clip is not counted.
class CountingHost : public PlaybackHost {
  public:
    explicit CountingHost(CImageWnd& viewer) : viewer_(viewer) {}
    bool SetFrame(const std::uint8_t* bgra, int width, int height, bool repaint) override {
        const bool set = viewer_.SetFrame(bgra, width, height, repaint);
        const int count = pictures.load() + 1;
        if (count == 1 || count == kPictures) {
            const std::lock_guard guard(lock);
            (count == 1 ? firstCpu : lastCpu) = CpuSeconds();
            (count == 1 ? firstWall : lastWall) = std::chrono::steady_clock::now();
        }
        pictures.store(count);
        return set;
    }
    void ShowFirstPicture() override {}
    void RequestRepaint() override {}

    std::atomic<int> pictures{0};
    std::mutex lock;  // guards the times
    double firstCpu = 0;
    double lastCpu = 0;
    std::chrono::steady_clock::time_point firstWall;
    std::chrono::steady_clock::time_point lastWall;

  private:
    CImageWnd& viewer_;
};

void BM_Playback1080p(benchmark::State& state) {
    const auto library =
        std::make_shared<DecodeLibrary>(std::string(ORVEX_PROGRAM_DIR) + "/" + kDecodeLibraryName);
    if (!library->IsLoaded()) {
        state.SkipWithError("libdecode.so not built");
        return;
    }
    Clip();
    double ours = 0;
    double peer = 0;
    double share = 0;
    for (auto _ : state) {
        peer += PeerCpuPerPicture();
        CImageWnd viewer;
        CountingHost host(viewer);
        DecodePlayback playback(library);
        playback.Open(Clip(), kWidth, kHeight, host);
        playback.Press(true);
        while (host.pictures < kPictures) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        playback.Stop();
        const std::lock_guard guard(host.lock);
        const double cpu = host.lastCpu - host.firstCpu;
        ours += cpu / (kPictures - 1);
        share += cpu / std::chrono::duration<double>(host.lastWall - host.firstWall).count();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["ours_cpu_ms_per_picture"] = ours / runs * 1e3;
    state.counters["peer_ffmpeg_sws_cpu_ms_per_picture"] = peer / runs * 1e3;
    state.counters["ratio_to_peer"] = peer > 0 ? ours / peer : 0;
    state.counters["core_share_at_20fps"] = share / runs;
}
BENCHMARK(BM_Playback1080p)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
