// The browser's thumbnails. Per file: a 1280 x 960 and a 2960 x 1680 JPEG
// (written as snapshots are) and a 1080p recording (written as the recorder
// does), from the file to the finished 208 x 117 thumbnail. Peers in the same
// run: libjpeg-turbo's 1/8 scaled decode alone, Qt's scaled JPEG read, a
// whole decode then a smooth scale, and FFmpeg (probing, default decoder) +
// swscale. Then a folder of 1,000 pictures and 100 recordings through the
// browser panel: the first screen of thumbnails, every thumbnail of the
// folder, a second visit, and the memory the thumbnails hold.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/CameraSamples.h"
#include "browser/BmpFileWnd.h"
#include "browser/MnPlayDlg.h"
#include "browser/ThumbMaker.h"
#include "record/FfmpegPtr.h"
#include "store/MediaPaths.h"
#include "tests/common/TestRecording.h"
#include "viewer/ImageWnd.h"
#include "viewer/PictureFile.h"

namespace fs = std::filesystem;

namespace {

// A program folder in the temporary folder with the media the benchmarks read.
class Samples {
  public:
    Samples() {
        std::string pattern = (fs::temp_directory_path() / "orvex-bench-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        SetAppFolder(root_.string());
        fs::create_directories(root_ / "patientdata" / "default");
        jpeg1280_ = WriteJpeg("small.jpg", 1280, 960);
        jpeg2960_ = WriteJpeg("large.jpg", 2960, 1680);
        recording_ = (root_ / "clip.mp4").string();
        const std::vector<std::uint8_t> bgr = CameraPicture(1920, 1080);
        std::vector<std::uint8_t> bgra(1920 * 1080 * 4);
        libyuv::RGB24ToARGB(bgr.data(), 1920 * 3, bgra.data(), 1920 * 4, 1920, 1080);
        WriteRecording(recording_, 1920, 1080, {bgra, bgra, bgra});
    }
    ~Samples() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    const fs::path& Root() const { return root_; }
    const std::string& Jpeg(int width) const { return width == 1280 ? jpeg1280_ : jpeg2960_; }
    const std::string& Recording() const { return recording_; }

    // 1,000 pictures and 100 recordings, every eleventh file a recording,
    // one second apart.
    void MakeFolder() {
        if (folderMade_) {
            return;
        }
        const fs::path folder = root_ / "patientdata" / "default";
        for (int i = 0; i < 1100; ++i) {
            const bool video = i % 11 == 5;
            const fs::path file =
                folder / ("VX" + std::to_string(100000 + i) + (video ? ".mp4" : ".jpg"));
            fs::copy_file(video ? recording_ : jpeg1280_, file);
            const timespec times[2] = {{1700000000 - i, 0}, {1700000000 - i, 0}};
            utimensat(AT_FDCWD, file.c_str(), times, 0);
        }
        folderMade_ = true;
    }

  private:
    std::string WriteJpeg(const char* name, int width, int height) const {
        const std::vector<std::uint8_t> bgr = CameraPicture(width, height);
        QImage picture(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* from = bgr.data() + static_cast<size_t>(y) * width * 3;
            std::uint8_t* to = picture.scanLine(y);
            for (int x = 0; x < width; ++x) {
                to[x * 3] = from[x * 3 + 2];
                to[x * 3 + 1] = from[x * 3 + 1];
                to[x * 3 + 2] = from[x * 3];
            }
        }
        const std::string path = (root_ / name).string();
        QImageWriter(QString::fromStdString(path), "jpeg").write(picture);
        return path;
    }

    fs::path root_;
    std::string jpeg1280_;
    std::string jpeg2960_;
    std::string recording_;
    bool folderMade_ = false;
};

Samples& TheSamples() {
    static Samples samples;
    return samples;
}

void BM_ThumbJpeg(benchmark::State& state) {
    const std::string& path = TheSamples().Jpeg(static_cast<int>(state.range(0)));
    const std::atomic<bool> interrupt{false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakeThumb(path, MediaKind::Picture, interrupt));
    }
}

// The peer: reading the file and libjpeg-turbo's 1/8 scaled decode, nothing else.
void BM_PeerTurboJpegEighth(benchmark::State& state) {
    const std::string& path = TheSamples().Jpeg(static_cast<int>(state.range(0)));
    tjhandle tj = tjInitDecompress();
    std::vector<std::uint8_t> pixels;
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = ReadFileBytes(path, kMaxPictureFileBytes);
        const auto* data = reinterpret_cast<const unsigned char*>(bytes->constData());
        int w = 0;
        int h = 0;
        int subsampling = 0;
        int colourspace = 0;
        tjDecompressHeader3(tj, data, bytes->size(), &w, &h, &subsampling, &colourspace);
        const tjscalingfactor eighth{1, 8};
        const int sw = TJSCALED(w, eighth);
        const int sh = TJSCALED(h, eighth);
        pixels.resize(static_cast<size_t>(sw) * sh * 4);
        tjDecompress2(tj, data, bytes->size(), pixels.data(), sw, sw * 4, sh, TJPF_BGRA, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(tj);
}

// The alternative: Qt's JPEG reader asked for the scaled size.
void BM_PeerQImageReaderScaled(benchmark::State& state) {
    const std::string& path = TheSamples().Jpeg(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = ReadFileBytes(path, kMaxPictureFileBytes);
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        const ThumbPlacement place = PlaceThumb(reader.size().width(), reader.size().height());
        reader.setScaledSize(QSize(place.width, 117));
        benchmark::DoNotOptimize(reader.read());
    }
}

// The plain way: the whole picture decoded, then scaled smoothly.
void BM_PeerWholeThenScaled(benchmark::State& state) {
    const std::string& path = TheSamples().Jpeg(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QImage whole(QString::fromStdString(path));
        const ThumbPlacement place = PlaceThumb(whole.width(), whole.height());
        benchmark::DoNotOptimize(
            whole.scaled(place.width, 117, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

void BM_ThumbRecording(benchmark::State& state) {
    const std::string& path = TheSamples().Recording();
    const std::atomic<bool> interrupt{false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakeThumb(path, MediaKind::Video, interrupt));
    }
}

// The peer: FFmpeg as a first-picture reader usually runs it (stream probing,
// the default decoder), then swscale to the thumbnail's size.
void BM_PeerFfmpegSwscale(benchmark::State& state) {
    const std::string& path = TheSamples().Recording();
    std::vector<std::uint8_t> out(208 * 117 * 4);
    for (auto _ : state) {
        AVFormatContext* opened = nullptr;
        avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
        ffmpeg::InputPtr input(opened);
        avformat_find_stream_info(input.get(), nullptr);
        const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodecParameters* parameters = input->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(decoder.get(), parameters);
        avcodec_open2(decoder.get(), codec, nullptr);
        ffmpeg::PacketPtr packet(av_packet_alloc());
        ffmpeg::FramePtr picture(av_frame_alloc());
        bool got = false;
        while (!got && av_read_frame(input.get(), packet.get()) >= 0) {
            if (packet->stream_index == index) {
                avcodec_send_packet(decoder.get(), packet.get());
                got = avcodec_receive_frame(decoder.get(), picture.get()) >= 0;
            }
            av_packet_unref(packet.get());
        }
        if (!got) {
            avcodec_send_packet(decoder.get(), nullptr);
            got = avcodec_receive_frame(decoder.get(), picture.get()) >= 0;
        }
        ffmpeg::ScalerPtr scaler(sws_getContext(
            picture->width, picture->height, static_cast<AVPixelFormat>(picture->format), 208, 117,
            AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        uint8_t* planes[4] = {out.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {208 * 4, 0, 0, 0};
        sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, planes,
                  strides);
        benchmark::DoNotOptimize(out.data());
    }
}

// The floor: FFmpeg's decoder alone on the recording's first key frame, the
// file opened and the packet read once outside the loop; one thread, every
// filter on, as a player decodes it.
void BM_PeerFfmpegKeyFrameDecode(benchmark::State& state) {
    const std::string& path = TheSamples().Recording();
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        state.SkipWithError("recording not opened");
        return;
    }
    ffmpeg::InputPtr input(opened);
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ffmpeg::PacketPtr packet(av_packet_alloc());
    while (index >= 0 && av_read_frame(input.get(), packet.get()) >= 0 &&
           packet->stream_index != index) {
        av_packet_unref(packet.get());
    }
    if (index < 0 || packet->stream_index != index) {
        state.SkipWithError("no video packet");
        return;
    }
    const AVCodecParameters* parameters = input->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), parameters);
    decoder->thread_count = 1;
    avcodec_open2(decoder.get(), codec, nullptr);
    ffmpeg::FramePtr picture(av_frame_alloc());
    for (auto _ : state) {
        avcodec_flush_buffers(decoder.get());
        avcodec_send_packet(decoder.get(), packet.get());
        if (avcodec_receive_frame(decoder.get(), picture.get()) < 0) {
            avcodec_send_packet(decoder.get(), nullptr);
            if (avcodec_receive_frame(decoder.get(), picture.get()) < 0) {
                state.SkipWithError("key frame not decoded");
                break;
            }
        }
        av_frame_unref(picture.get());
    }
}

// The playback page without the main window, over the folder.
struct Page {
    Page() : panel(&viewer, &host) {
        host.resize(1920, 1080);
        viewer.setGeometry(0, 0, 1680, 1080);
        panel.setGeometry(1680, 0, 240, 1080);
        host.show();
    }
    const ThumbColumn& Column() const { return panel.ThumbWnd()->Column(); }
    // Whether every row in view (or every row the loader wants) has its thumbnail.
    bool Shown(bool wholeWindow) const {
        const ThumbColumn& column = Column();
        if (column.Count() == 0) {
            return false;
        }
        const int first = column.TopIndex();
        const std::vector<int> order = column.LoadOrder();
        const int rows = wholeWindow ? static_cast<int>(order.size())
                                     : std::min(column.VisibleRows(), column.Count() - first);
        for (int i = 0; i < rows; ++i) {
            if (!panel.ThumbWnd()->Cache().Contains(
                    KeyOf(column.Item(order[static_cast<size_t>(i)])))) {
                return false;
            }
        }
        return !wholeWindow || panel.Loader().Idle();
    }
    // Runs the event loop until `done`, and returns the seconds it took.
    template <typename Done>
    static double Until(Done done) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return static_cast<double>(timer.nsecsElapsed()) / 1e9;
    }

    QWidget host;
    CImageWnd viewer{&host};
    CMnPlayDlg panel;
};

void FolderCounters(benchmark::State& state, const Page& page) {
    const size_t thumbs = page.panel.ThumbWnd()->Cache().Size();
    state.counters["thumbs"] = static_cast<double>(thumbs);
    state.counters["thumb_MB"] = static_cast<double>(thumbs * 208 * 117 * 4) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

// From entering the page to the first screen's thumbnails, with a new panel
// (no thumbnail made yet); the listing of 1,100 files is included.
void BM_FolderFirstScreen(benchmark::State& state) {
    TheSamples().MakeFolder();
    for (auto _ : state) {
        Page page;
        page.panel.EnterPage("default");
        state.SetIterationTime(Page::Until([&] { return page.Shown(false); }));
        FolderCounters(state, page);
    }
}

// Every thumbnail of the folder: the first screen, then the column scrolled
// down to its end, until the loader has nothing left to make.
void BM_FolderWhole(benchmark::State& state) {
    TheSamples().MakeFolder();
    for (auto _ : state) {
        Page page;
        QElapsedTimer timer;
        timer.start();
        page.panel.EnterPage("default");
        Page::Until([&] { return page.Shown(false); });
        while (page.Column().TopIndex() + page.Column().WholeRows() < page.Column().Count()) {
            page.panel.OnDown();
            Page::Until([&] { return page.Shown(false); });
        }
        Page::Until([&] { return page.Shown(true); });
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        FolderCounters(state, page);
    }
}

// Returning home and entering the page again: the folder is listed afresh and
// the first screen's thumbnails come from memory.
void BM_FolderSecondVisit(benchmark::State& state) {
    TheSamples().MakeFolder();
    Page page;
    page.panel.EnterPage("default");
    Page::Until([&] { return page.Shown(true); });
    for (auto _ : state) {
        page.panel.OnReturn();
        page.panel.EnterPage("default");
        state.SetIterationTime(Page::Until([&] { return page.Shown(false); }));
    }
    FolderCounters(state, page);
}

BENCHMARK(BM_ThumbJpeg)->Arg(1280)->Arg(2960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerTurboJpegEighth)->Arg(1280)->Arg(2960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerQImageReaderScaled)->Arg(1280)->Arg(2960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerWholeThenScaled)->Arg(1280)->Arg(2960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFfmpegSwscale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFfmpegKeyFrameDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderFirstScreen)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderWhole)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderSecondVisit)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
