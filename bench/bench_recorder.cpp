// The recorder's costs: PutFrame on the live video thread (conversion into a
// hand-over slot) and the encoder thread's cost per picture at 1920 x 1080.
// PutFrame runs while the recorder's encoder thread works on the other core,
// as it does in the program.
// Peers in the same run: a plain copy of the picture (the floor), FFmpeg's
// swscale and OpenCV doing the same conversion, and bare libx264 without the
// MP4 writer around it.

#include <benchmark/benchmark.h>
#include <libyuv/convert.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "record/Mp4Writer.h"
#include "record/VideoRecorder.h"

extern "C" {
#include <libswscale/swscale.h>
}

#ifdef ORVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// A camera-like BGRA picture: a gradient with noise.
std::vector<uint8_t> CameraPicture(int width, int height, int seed) {
    // The size is computed in size_t so width * height * 4 cannot overflow int; 1280 x 960 gives
    // 4,915,200 bytes.
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4);
    // Seeding with the picture's seed makes each seed give the same picture on every run, while
    // I420Pictures gets a different picture per seed.
    std::minstd_rand noise(static_cast<unsigned>(seed));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &picture[(static_cast<size_t>(y) * width + x) * 4];
            // noise() % 9 is 0 to 8, so n runs from -4 to 4.
            const int n = static_cast<int>(noise() % 9) - 4;
            // Blue is a horizontal ramp that wraps every 256 pixels, shifted by seed * 7 so that
            // pictures differ; x = 300 with seed 1 gives 307 % 256 = 51, plus n.
            p[0] = static_cast<uint8_t>(std::clamp((x + seed * 7) % 256 + n, 0, 255));
            // Green is a vertical ramp from 0 at the top to just under 255 at the bottom.
            p[1] = static_cast<uint8_t>(std::clamp(y * 255 / height + n, 0, 255));
            // Red stays near 160, from 148 to 172 with the tripled noise.
            p[2] = static_cast<uint8_t>(std::clamp(160 + n * 3, 0, 255));
            p[3] = 255;
        }
    }
    return picture;
}

// The process id keeps runs that happen at the same time apart; the name is appended directly, so
// "-put.mp4" gives orvex-bench-<pid>-put.mp4.
std::string TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("orvex-bench-") + std::to_string(getpid()) + name))
        .string();
}

void BM_PutFrame(benchmark::State& state) {
    // range(0) and range(1) are the picture size from the Args in the BENCHMARK registrations at
    // the end.
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto picture = CameraPicture(width, height, 1);
    const std::string path = TempFile("-put.mp4");
    {
        CVideoRecorder recorder;
        // The recorder is started at the recording size derived from the picture size, while
        // PutFrame is handed the picture at its own size.
        const CVideoRecorder::Size size = CVideoRecorder::RecordingSizeFor(width, height);
        // Returning here leaves the timing loop unrun, so the run shows only the skip.
        if (!recorder.SetFileName(path) || !recorder.Start(size.width, size.height)) {
            state.SkipWithError("recorder did not start");
            return;
        }
        for (auto _ : state) {
            // Only the hand-over is timed; the encoder thread started by Start keeps working on
            // its own meanwhile.
            benchmark::DoNotOptimize(recorder.PutFrame(picture.data(), width, height));
        }
        recorder.Stop();
    }  // the recorder's end waits for the file's plain-MP4 rewrite, which renames it into place
    // Removal comes after the block so the recorder has finished and renamed the file before it is
    // deleted.
    std::filesystem::remove(path);
}

void BM_Peer_Memcpy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto picture = CameraPicture(width, height, 1);
    std::vector<uint8_t> copy(picture.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), picture.data(), picture.size());
        // ClobberMemory makes the copy count as observed, so the compiler cannot drop the memcpy
        // as dead.
        benchmark::ClobberMemory();
    }
}

// swscale: BGRA at the picture size to I420 at the recording size, bilinear.
void BM_Peer_Swscale(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const CVideoRecorder::Size size = CVideoRecorder::RecordingSizeFor(width, height);
    const auto picture = CameraPicture(width, height, 1);
    // I420 holds a full luma plane plus two quarter-size chroma planes, 1.5 bytes per pixel; a
    // 1920 x 1080 recording needs 3,110,400 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(size.width) * size.height * 3 / 2);
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_BGRA, size.width, size.height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* src[] = {picture.data()};
    const int srcStride[] = {4 * width};
    // U starts right after the luma plane and V one quarter-plane later, at 5/4 of width * height.
    uint8_t* dst[] = {out.data(), out.data() + size.width * size.height,
                      out.data() + size.width * size.height * 5 / 4};
    const int dstStride[] = {size.width, size.width / 2, size.width / 2};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, height, dst, dstStride);
        benchmark::ClobberMemory();
    }
    // The context is freed once, after every timed conversion has used it.
    sws_freeContext(sws);
}

#ifdef ORVEX_HAVE_OPENCV
// OpenCV: resize in BGRA when needed, then BGRA to I420.
void BM_Peer_OpenCV(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const CVideoRecorder::Size size = CVideoRecorder::RecordingSizeFor(width, height);
    auto picture = CameraPicture(width, height, 1);
    // The Mat wraps the vector's bytes without copying, which is why picture is kept non-const.
    const cv::Mat in(height, width, CV_8UC4, picture.data());
    cv::Mat scaled;
    cv::Mat out;
    for (auto _ : state) {
        // Only the width is compared to decide whether a resize is needed.
        if (size.width != width) {
            cv::resize(in, scaled, cv::Size(size.width, size.height), 0, 0, cv::INTER_LINEAR);
            cv::cvtColor(scaled, out, cv::COLOR_BGRA2YUV_I420);
        } else {
            cv::cvtColor(in, out, cv::COLOR_BGRA2YUV_I420);
        }
        benchmark::ClobberMemory();
    }
}
#endif

// Eight pictures are cycled through with tick % kPictures, so the encoder does not see one
// repeated picture.
constexpr int kPictures = 8;

std::vector<std::vector<uint8_t>> I420Pictures(int width, int height) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < kPictures; ++i) {
        const auto bgra = CameraPicture(width, height, i);
        std::vector<uint8_t> yuv(static_cast<size_t>(width) * height * 3 / 2);
        uint8_t* y = yuv.data();
        // libyuv's ARGB is B, G, R, A in memory, the same order as these BGRA pictures; the
        // conversion happens here, before any timing.
        libyuv::ARGBToI420(bgra.data(), 4 * width, y, width, y + width * height, width / 2,
                           y + width * height * 5 / 4, width / 2, width, height);
        pictures.push_back(std::move(yuv));
    }
    return pictures;
}

void CopyInto(AVFrame* frame, const std::vector<uint8_t>& yuv, int width, int height) {
    const uint8_t* y = yuv.data();
    // The frame's linesize can be wider than the picture, so the copy goes row by row with both
    // strides instead of one memcpy.
    libyuv::I420Copy(y, width, y + width * height, width / 2, y + width * height * 5 / 4, width / 2,
                     frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1],
                     frame->data[2], frame->linesize[2], width, height);
}

// The encoder thread's work per picture: take the picture out of the slot
// (scaling 1280 x 720 up to 1920 x 1080), encode, mux, and sync the file at
// each fragment. Arguments: the slot's picture size.
void BM_EncodePicture(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const CVideoRecorder::Size size = CVideoRecorder::RecordingSizeFor(width, height);
    const auto pictures = I420Pictures(width, height);
    const std::string path = TempFile("-encode.mp4");
    // The writer is opened at the recording size, while SetPicture below gets the slot's size, so
    // any scaling is part of the timed work.
    auto writer = Mp4Writer::Create(path, size.width, size.height);
    if (!writer) {
        state.SkipWithError("writer did not open");
        return;
    }
    // tick is both the picture's timestamp and the index into the cycled pictures.
    int64_t tick = 0;
    for (auto _ : state) {
        writer->SetPicture(pictures[tick % kPictures].data(), width, height);
        writer->Encode(tick++);
    }
    writer->Finish();
    std::filesystem::remove(path);
}

// Peer: libx264 through libavcodec with the same settings, no file.
void BM_Peer_BareX264(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto pictures = I420Pictures(width, height);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!c) {
        state.SkipWithError("no libx264");
        return;
    }
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // With a time base of 1/20, each tick of pts is one picture at 20 a second.
    c->time_base = {1, 20};
    c->framerate = {20, 1};
    c->bit_rate = 4'000'000;
    c->gop_size = 40;
    c->qmin = 10;
    c->qmax = 41;
    c->max_b_frames = 3;
    // One thread keeps the encoder's work comparable per picture under the process CPU time
    // measured below.
    c->thread_count = 1;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "ultrafast", 0);
    av_dict_set(&options, "tune", "zerolatency", 0);
    avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    int64_t tick = 0;
    for (auto _ : state) {
        // The encoder may still hold a reference to the previous buffer, so the frame is made
        // writable before it is overwritten.
        av_frame_make_writable(frame);
        CopyInto(frame, pictures[tick % kPictures], width, height);
        frame->pts = tick++;
        avcodec_send_frame(c, frame);
        // Every packet ready so far is drained and dropped, since this peer writes no file.
        while (avcodec_receive_packet(c, packet) >= 0) {
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
}

}  // namespace

// Each registration runs once per Args pair, here both slot sizes.
BENCHMARK(BM_PutFrame)->Args({1280, 720})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Memcpy)->Args({1280, 720})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Swscale)->Args({1280, 720})->Args({1280, 960})->Unit(benchmark::kMillisecond);
#ifdef ORVEX_HAVE_OPENCV
BENCHMARK(BM_Peer_OpenCV)->Args({1280, 720})->Args({1280, 960})->Unit(benchmark::kMillisecond);
#endif
// MeasureProcessCPUTime counts the CPU of all the process's threads, so encoder work off the
// benchmark's thread is included.
BENCHMARK(BM_EncodePicture)
    ->Args({1920, 1080})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Peer_BareX264)
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();
