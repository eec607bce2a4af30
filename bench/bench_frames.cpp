// The frame routines against the scalar reference, OpenCV and libyuv peers and
// memcpy of the same picture as the floor, at 1280 x 960 and 1920 x 1080 on one
// core. Ends with one table; with --benchmark_repetitions it shows medians.

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frames/FrameConvert.h"
#include "frames/FrameKernels.h"
#include "frames/FrameMailbox.h"
#include "frames/PictureRoutines.h"

#ifdef ORVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

namespace fk = frame_kernels;
using Bytes = std::vector<std::uint8_t>;

// Settings every contender shares, so ours, the scalar reference and the peers do the same work.
// kZoomStep indexes fk::kZoomFactor, kSharpenLevel indexes fk::kSharpenStrength, and kBrightness
// is a gain in 256ths: the OpenCV table maps luma 200 to (200 * 300) >> 8 = 234.
constexpr int kZoomStep = 4;
constexpr int kSharpenLevel = 3;
constexpr int kThreshold = 30;
constexpr int kBrightness = 300;

// A camera-like picture: smooth shading, a few hard edges and sensor noise.
Bytes CameraPicture(int width, int height, int channels) {
    // The fixed seed gives every size and every run the same picture, so timings are comparable
    // from run to run.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    Bytes picture(std::size_t(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The picture is cut into blocks of 97 x 61 pixels, and a block is brighter when the
            // sum of its column and row indices is a multiple of 5. That gives diagonal bands: x
            // 0..96, y 0..60 is an edge block, and x 97 is not.
            const bool edge = ((x / 97) + (y / 61)) % 5 == 0;
            for (int c = 0; c < channels; ++c) {
                // Shading rises left to right and by 40 per channel. At x = 0 with no edge,
                // channel 0 starts at 60; near the right edge, channel 2 with an edge reaches
                // about 60 + 120 + 80 + 50 = 310 and is clamped to 255.
                const float base = 60.0f + 120.0f * x / width + 40.0f * c + (edge ? 50.0f : 0.0f);
                const float value = base - 30.0f * y / height + noise(random);
                // The pixels are packed and interleaved: channel c of pixel (x, y) sits at (y *
                // width + x) * channels + c.
                picture[(std::size_t(y) * width + x) * channels + c] =
                    static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
            }
        }
    }
    return picture;
}

// Buffers for one picture size, shared by every contender.
struct Pictures {
    // bgr is the packed 3-byte source. yuv is packed Y,U,V written once through slot, and bgra is
    // the 4-byte input of ApplyNbi. work and work2 are scratch and out is the output. Each of
    // these holds 4 bytes per pixel, so any contender's output fits, including three planar planes
    // or a BGRA picture.
    int width, height;
    Bytes bgr, yuv, work, work2, bgra, out;
    Bytes opaque;  // one plane of 255
    // slot points into yuv's heap buffer. A move of Pictures keeps that buffer, but a copy would
    // leave slot pointing at the source object's bytes.
    FrameSlot slot;

    Pictures(int w, int h)
        : width(w),
          height(h),
          bgr(CameraPicture(w, h, 3)),
          yuv(std::size_t(w) * h * 4),
          work(std::size_t(w) * h * 4),
          work2(std::size_t(w) * h * 4),
          bgra(std::size_t(w) * h * 4),
          out(std::size_t(w) * h * 4),
          opaque(std::size_t(w) * h, 255) {
        // The slot may use all of yuv, so BgrToYuv444 has room to write the packed picture there.
        slot.data = yuv.data();
        slot.capacity = static_cast<std::int32_t>(yuv.size());
        // yuv is filled once before any timing, so the brightness, sharpen, zoom and conversion
        // benchmarks read a real picture and not zeros.
        BgrToYuv444(bgr.data(), slot, w, h, ColourParams{});
        // Derives the BGRA input of ApplyNbi from the same picture.
        Yuv444ToBgra(yuv.data(), bgra.data(), Pixels());
    }
    std::int64_t Pixels() const { return std::int64_t{width} * height; }
    std::size_t Bytes3() const { return std::size_t(width) * height * 3; }
    std::size_t Bytes4() const { return std::size_t(width) * height * 4; }
};

// Builds one Pictures per size on first use and keeps it for the rest of the run. The returned
// reference stays valid because std::map never moves its nodes. Every contender at one size shares
// these buffers.
Pictures& PicturesFor(int width, int height) {
    static std::map<std::pair<int, int>, Pictures> cache;
    auto it = cache.find({width, height});
    if (it == cache.end()) {
        // The temporary Pictures is moved in, so slot still points into the stored yuv.
        it = cache.emplace(std::pair{width, height}, Pictures(width, height)).first;
    }
    return it->second;
}

using Work = std::function<void(Pictures&)>;

// The scalar reference chain through the public entry points' kernels.
void ScalarChain(Pictures& p) {
    // The scalar chain ping-pongs between buffers: yuv goes to work (brightness), work to work2
    // (sharpen), work2 to work (zoom), and work to out (BGRA). No step reads and writes the same
    // buffer.
    fk::YuvJob job{p.bgr.data(), p.yuv.data(), p.width, p.height, false, false, false, 256, 256};
    fk::ChannelSums sums;
    fk::scalar::ToYuv444(job, sums);
    fk::scalar::ApplyBrightness(p.yuv.data(), p.work.data(), p.Pixels(), kBrightness);
    fk::scalar::SharpenLuma(p.work.data(), p.work2.data(), p.width, p.height, kSharpenLevel,
                            kThreshold);
    // The scalar zoom takes the reciprocal of the zoom factor, while the public DigitalZoom takes
    // the step index.
    fk::scalar::DigitalZoom(p.work2.data(), p.work.data(), p.width, p.height,
                            1.0f / fk::kZoomFactor[kZoomStep]);
    fk::scalar::Yuv444ToBgra(p.work.data(), p.out.data(), p.Pixels());
}

// Runs the same steps and buffers as ScalarChain through the public entry points. The conversion
// writes yuv through slot.
void OursChain(Pictures& p) {
    BgrToYuv444(p.bgr.data(), p.slot, p.width, p.height, ColourParams{});
    ApplyBrightness(p.yuv.data(), p.work.data(), p.width, p.height, kBrightness);
    SharpenLuma(p.work.data(), p.work2.data(), p.width, p.height, kSharpenLevel, kThreshold);
    DigitalZoom(p.work2.data(), p.work.data(), p.width, p.height, kZoomStep);
    Yuv444ToBgra(p.work.data(), p.out.data(), p.Pixels());
}

#ifdef ORVEX_HAVE_OPENCV
// Wraps the existing bytes in a Mat header without copying them. When the output Mat already has
// the needed size and type, OpenCV writes into it without reallocating, so the results land in the
// shared buffers.
cv::Mat Wrap(Bytes& bytes, const Pictures& p, int type) {
    return cv::Mat(p.height, p.width, type, bytes.data());
}

// Builds a per-channel table: channel 0 (luma) is scaled by kBrightness / 256 and clamped, while
// the U and V channels map to themselves. For example, 240 becomes 281, which is clamped to 255.
cv::Mat BrightnessTable() {
    cv::Mat table(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i) {
        table.at<cv::Vec3b>(i) = {static_cast<std::uint8_t>(std::min(255, (i * kBrightness) >> 8)),
                                  static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
    }
    return table;
}

// The centre weight is 1 + 8s and each of the eight neighbours is -s, so the weights sum to 1 and
// flat areas keep their value. With s = 0.5, the centre is 5 and each neighbour is -0.5.
cv::Mat SharpenKernel() {
    const float s = fk::kSharpenStrength[kSharpenLevel];
    cv::Mat kernel(3, 3, CV_32F, cv::Scalar(-s));
    kernel.at<float>(1, 1) = 1.0f + 8.0f * s;
    return kernel;
}

// OpenCV's nearest equivalent of each step, on the same packed pictures.
void OpenCvConvert(Pictures& p) {
    cv::Mat bgr = Wrap(p.bgr, p, CV_8UC3);
    cv::Mat yuv = Wrap(p.work, p, CV_8UC3);
    cv::cvtColor(bgr, yuv, cv::COLOR_BGR2YCrCb);
}
void OpenCvBrightness(Pictures& p) {
    static const cv::Mat table = BrightnessTable();
    cv::Mat out = Wrap(p.work, p, CV_8UC3);
    cv::LUT(Wrap(p.yuv, p, CV_8UC3), table, out);
}
void OpenCvSharpen(Pictures& p) {
    static const cv::Mat kernel = SharpenKernel();
    cv::Mat out = Wrap(p.work, p, CV_8UC3);
    cv::filter2D(Wrap(p.yuv, p, CV_8UC3), out, -1, kernel);
}
void OpenCvSharpenLumaPlane(Pictures& p) {
    // The luma plane out, filtered, and merged back with U and V in one pass.
    static const cv::Mat kernel = SharpenKernel();
    cv::Mat yuv = Wrap(p.yuv, p, CV_8UC3);
    cv::Mat luma(p.height, p.width, CV_8UC1, p.work2.data());
    // The luma copy goes in work2's first plane and its filtered result in the second, so neither
    // overwrites the other.
    cv::Mat sharpened(p.height, p.width, CV_8UC1, p.work2.data() + p.Pixels());
    cv::extractChannel(yuv, luma, 0);
    cv::filter2D(luma, sharpened, -1, kernel);
    cv::Mat out = Wrap(p.work, p, CV_8UC3);
    const cv::Mat sources[] = {sharpened, yuv};
    // mixChannels numbers the channels across both sources: 0 is the sharpened luma, and 1..3 are
    // yuv's Y, U and V. So 0 goes to 0, U (2) goes to 1 and V (3) goes to 2, and the original Y is
    // dropped.
    const int pairs[] = {0, 0, 2, 1, 3, 2};
    cv::mixChannels(sources, 2, &out, 1, pairs, 3);
}
void OpenCvZoom(Pictures& p) {
    // Takes a centred crop of the zoomed size, truncated to whole pixels. A factor of 2 would crop
    // 640 x 480 at (320, 240) from 1280 x 960.
    const float k = 1.0f / fk::kZoomFactor[kZoomStep];
    const int w = static_cast<int>(p.width * k);
    const int h = static_cast<int>(p.height * k);
    cv::Mat source = Wrap(p.yuv, p, CV_8UC3)(cv::Rect((p.width - w) / 2, (p.height - h) / 2, w, h));
    cv::Mat out = Wrap(p.work, p, CV_8UC3);
    // Nearest-neighbour scaling of the crop back to full size into work.
    cv::resize(source, out, out.size(), 0, 0, cv::INTER_NEAREST);
}
void OpenCvToBgra(Pictures& p) {
    cv::Mat out = Wrap(p.out, p, CV_8UC4);
    // dcn 4 makes cvtColor write 4 channels, so the output is BGRA.
    cv::cvtColor(Wrap(p.yuv, p, CV_8UC3), out, cv::COLOR_YCrCb2BGR, 4);
}
void OpenCvNbi(Pictures& p) {
    cv::Mat out = Wrap(p.out, p, CV_8UC4);
    // The mask keeps B, G and alpha and zeroes the third byte of each BGRA pixel.
    cv::bitwise_and(Wrap(p.bgra, p, CV_8UC4), cv::Scalar(255, 255, 0, 255), out);
}
void OpenCvGrey(Pictures& p) {
    // Reads the first width * height bytes of work as a single plane. The speed does not depend on
    // what those bytes hold.
    cv::Mat luma(p.height, p.width, CV_8UC1, p.work.data());
    cv::Mat out = Wrap(p.out, p, CV_8UC4);
    cv::cvtColor(luma, out, cv::COLOR_GRAY2BGRA);
}
void OpenCvPackedGrey(Pictures& p) {
    // Packed Y,U,V to B,G,R,A in one pass: Y three times, alpha from a plane of 255.
    cv::Mat out = Wrap(p.out, p, CV_8UC4);
    const cv::Mat sources[] = {Wrap(p.yuv, p, CV_8UC3),
                               cv::Mat(p.height, p.width, CV_8UC1, p.opaque.data())};
    // Source channel 0 (Y) fills B, G and R. Channel 3 is the opaque plane, because yuv has
    // channels 0..2, and it fills alpha.
    const int pairs[] = {0, 0, 0, 1, 0, 2, 3, 3};
    cv::mixChannels(sources, 2, &out, 1, pairs, 4);
}
void OpenCvChain(Pictures& p) {
    static const cv::Mat table = BrightnessTable();
    static const cv::Mat kernel = SharpenKernel();
    // a and b alternate as input and output, as work and work2 do in the other chains.
    cv::Mat a = Wrap(p.work, p, CV_8UC3);
    cv::Mat b = Wrap(p.work2, p, CV_8UC3);
    cv::Mat out = Wrap(p.out, p, CV_8UC4);
    cv::cvtColor(Wrap(p.bgr, p, CV_8UC3), a, cv::COLOR_BGR2YCrCb);
    cv::LUT(a, table, b);
    cv::filter2D(b, a, -1, kernel);
    const float k = 1.0f / fk::kZoomFactor[kZoomStep];
    const int w = static_cast<int>(p.width * k);
    const int h = static_cast<int>(p.height * k);
    cv::resize(a(cv::Rect((p.width - w) / 2, (p.height - h) / 2, w, h)), b, b.size(), 0, 0,
               cv::INTER_NEAREST);
    cv::cvtColor(b, out, cv::COLOR_YCrCb2BGR, 4);
}
#endif

// libyuv works on planar 4:4:4 (three planes in `work`) or 32-bit pictures.
std::uint8_t* Plane(Pictures& p, int index) {
    // Plane i starts i * width * height bytes into work, so the three planes fit in its 4 bytes
    // per pixel.
    return p.work.data() + std::size_t(index) * p.width * p.height;
}
// A negative height makes libyuv read the source from its last row up.
void LibyuvShuffleOnly(Pictures& p) {
    // One pass from bottom-up 24-bit to 32-bit: same traffic, no colour maths.
    libyuv::RGB24ToARGB(p.bgr.data(), 3 * p.width, p.out.data(), 4 * p.width, p.width, -p.height);
}
void LibyuvConvert(Pictures& p) {
    // Bottom-up 24-bit to planar Y,U,V with colour maths, a row at a time so the
    // 32-bit row in between stays in the cache.
    const std::size_t stride = std::size_t(3) * p.width;
    // Each pass reads source row height-1-row, flipping the picture like the negative height
    // above. For example, row 0 starts at byte 3 * width * (height - 1) of bgr.
    for (int row = 0; row < p.height; ++row) {
        const std::uint8_t* in = p.bgr.data() + stride * (p.height - 1 - row);
        const std::size_t at = std::size_t(row) * p.width;
        libyuv::RGB24ToARGB(in, 3 * p.width, p.work2.data(), 4 * p.width, p.width, 1);
        libyuv::ARGBToI444(p.work2.data(), 4 * p.width, Plane(p, 0) + at, p.width, Plane(p, 1) + at,
                           p.width, Plane(p, 2) + at, p.width, p.width, 1);
    }
}
void LibyuvPlanarToBgra(Pictures& p) {
    libyuv::I444ToARGB(Plane(p, 0), p.width, Plane(p, 1), p.width, Plane(p, 2), p.width,
                       p.out.data(), 4 * p.width, p.width, p.height);
}
void LibyuvPackedToBgra(Pictures& p) {
    // The packed source split into three row planes, then converted, a row at a time.
    const std::size_t stride = std::size_t(3) * p.width;
    // Three row-sized planes sit back to back in work2 and are reused on every row.
    std::uint8_t* planes[3] = {p.work2.data(), p.work2.data() + p.width,
                               p.work2.data() + 2 * std::size_t(p.width)};
    for (int row = 0; row < p.height; ++row) {
        libyuv::SplitRGBPlane(p.yuv.data() + stride * row, 3 * p.width, planes[0], p.width,
                              planes[1], p.width, planes[2], p.width, p.width, 1);
        libyuv::I444ToARGB(planes[0], p.width, planes[1], p.width, planes[2], p.width,
                           p.out.data() + std::size_t(4) * p.width * row, 4 * p.width, p.width, 1);
    }
}
void LibyuvZoom(Pictures& p) {
    const float k = 1.0f / fk::kZoomFactor[kZoomStep];
    const int w = static_cast<int>(p.width * k);
    const int h = static_cast<int>(p.height * k);
    // All three planes share the same stride, so the same offset finds the crop's top-left corner
    // in each plane.
    const std::size_t origin = std::size_t((p.height - h) / 2) * p.width + (p.width - w) / 2;
    std::uint8_t* out = p.work2.data();
    const std::size_t plane = std::size_t(p.width) * p.height;
    // Scales the w x h crop, read with the full-width stride, to full-size planes in work2.
    // kFilterNone picks nearest samples, as the OpenCV peer does.
    libyuv::I444Scale(Plane(p, 0) + origin, p.width, Plane(p, 1) + origin, p.width,
                      Plane(p, 2) + origin, p.width, w, h, out, p.width, out + plane, p.width,
                      out + 2 * plane, p.width, p.width, p.height, libyuv::kFilterNone);
}
void LibyuvGrey(Pictures& p) {
    libyuv::J400ToARGB(Plane(p, 0), p.width, p.out.data(), 4 * p.width, p.width, p.height);
}
void LibyuvPackedGrey(Pictures& p) {
    // Packed 3-byte pixels to 4-byte ones, a byte shuffle like ours (not in place).
    libyuv::RGB24ToARGB(p.yuv.data(), 3 * p.width, p.out.data(), 4 * p.width, p.width, p.height);
}

// A peer's label says what it does; `nearest` marks the nearest equivalent of
// our work (same colour maths and, as far as the peer offers, the same layouts).
struct Peer {
    const char* label;
    Work work;
    bool nearest;
};

// routine becomes the first part of each benchmark name ("routine/who/size"), and floorBytes sets
// the memcpy floor: 3 bytes per pixel for packed YUV outputs, 4 for BGRA ones.
struct Contenders {
    const char* routine;
    Work ours, scalar;
    std::vector<Peer> peers;
    std::function<std::size_t(const Pictures&)> floorBytes;
};

std::vector<Contenders> AllContenders() {
    const auto bytes3 = [](const Pictures& p) { return p.Bytes3(); };
    const auto bytes4 = [](const Pictures& p) { return p.Bytes4(); };
    // The order here is the order of the blocks in the printed table.
    std::vector<Contenders> all = {
        {"BgrToYuv444",
         [](Pictures& p) { BgrToYuv444(p.bgr.data(), p.slot, p.width, p.height, ColourParams{}); },
         [](Pictures& p) {
             // Writes into work and not yuv, so the packed input that other benchmarks read stays
             // as it was.
             fk::YuvJob job{p.bgr.data(), p.work.data(), p.width, p.height, false,
                            false,        false,         256,     256};
             fk::ChannelSums sums;
             fk::scalar::ToYuv444(job, sums);
         },
         {{"libyuv RGB24ToARGB, no colour maths", LibyuvShuffleOnly, false},
          {"libyuv RGB24ToARGB+ARGBToI444 by row, planar out", LibyuvConvert, true}},
         bytes3},
        {"ApplyBrightness",
         [](Pictures& p) {
             ApplyBrightness(p.yuv.data(), p.work.data(), p.width, p.height, kBrightness);
         },
         [](Pictures& p) {
             fk::scalar::ApplyBrightness(p.yuv.data(), p.work.data(), p.Pixels(), kBrightness);
         },
         {},
         bytes3},
        {"SharpenLuma",
         [](Pictures& p) {
             SharpenLuma(p.yuv.data(), p.work.data(), p.width, p.height, kSharpenLevel, kThreshold);
         },
         [](Pictures& p) {
             fk::scalar::SharpenLuma(p.yuv.data(), p.work.data(), p.width, p.height, kSharpenLevel,
                                     kThreshold);
         },
         {},
         bytes3},
        {"DigitalZoom",
         [](Pictures& p) {
             DigitalZoom(p.yuv.data(), p.work.data(), p.width, p.height, kZoomStep);
         },
         [](Pictures& p) {
             fk::scalar::DigitalZoom(p.yuv.data(), p.work.data(), p.width, p.height,
                                     1.0f / fk::kZoomFactor[kZoomStep]);
         },
         {{"libyuv I444Scale none, planar", LibyuvZoom, true}},
         bytes3},
        {"Yuv444ToBgra",
         [](Pictures& p) { Yuv444ToBgra(p.yuv.data(), p.out.data(), p.Pixels()); },
         [](Pictures& p) { fk::scalar::Yuv444ToBgra(p.yuv.data(), p.out.data(), p.Pixels()); },
         {{"libyuv I444ToARGB, planar in", LibyuvPlanarToBgra, false},
          {"libyuv SplitRGBPlane+I444ToARGB by row", LibyuvPackedToBgra, true}},
         bytes4},
        {"ApplyNbi",
         [](Pictures& p) { ApplyNbi(p.bgra.data(), p.out.data(), p.Pixels()); },
         [](Pictures& p) { fk::scalar::ApplyNbi(p.bgra.data(), p.out.data(), p.Pixels()); },
         {},
         bytes4},
        {"MakeGrey",
         // In place on a buffer that is not restored: the speed does not depend on the bytes.
         [](Pictures& p) { MakeGrey(p.work.data(), p.width, p.height); },
         [](Pictures& p) { fk::scalar::MakeGrey(p.work.data(), p.Pixels()); },
         {{"libyuv J400ToARGB, luma plane in", LibyuvGrey, false},
          {"libyuv RGB24ToARGB, packed in, not in place", LibyuvPackedGrey, true}},
         bytes4},
        {"Chain", OursChain, ScalarChain, {}, bytes4},
    };
#ifdef ORVEX_HAVE_OPENCV
    // OpenCV peers are matched to their routine by name and appended after the libyuv ones, so
    // their peer indices follow them. A name with no matching routine adds nothing. SharpenLuma
    // and MakeGrey each get two peers, in array order.
    const std::pair<std::string, Peer> opencv[] = {
        {"BgrToYuv444", {"OpenCV cvtColor BGR2YCrCb", OpenCvConvert, true}},
        {"ApplyBrightness", {"OpenCV LUT, 3 channels", OpenCvBrightness, true}},
        {"SharpenLuma", {"OpenCV filter2D, 3 channels", OpenCvSharpen, false}},
        {"SharpenLuma",
         {"OpenCV luma filter2D+mixChannels, no threshold", OpenCvSharpenLumaPlane, true}},
        {"DigitalZoom", {"OpenCV resize nearest", OpenCvZoom, true}},
        {"Yuv444ToBgra", {"OpenCV cvtColor YCrCb2BGR dcn 4", OpenCvToBgra, true}},
        {"ApplyNbi", {"OpenCV bitwise_and", OpenCvNbi, true}},
        {"MakeGrey", {"OpenCV cvtColor GRAY2BGRA, luma plane in", OpenCvGrey, false}},
        {"MakeGrey", {"OpenCV mixChannels, packed in, not in place", OpenCvPackedGrey, true}},
        {"Chain", {"OpenCV nearest chain", OpenCvChain, true}}};
    for (const auto& [routine, peer] : opencv) {
        for (Contenders& c : all) {
            if (routine == c.routine) {
                c.peers.push_back(peer);
            }
        }
    }
#endif
    return all;
}

// Collects each benchmark's time per picture (the median when repeated) and
// prints one block per routine: every contender with its time and ours / its.
class TableReporter : public benchmark::ConsoleReporter {
  public:
    // Passes the runs on first, so the usual console output still appears. An errored run is
    // skipped, so its cell later prints "-".
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // A median, once seen, always wins. A single-run time is stored only while no median
            // exists for that name, so with repetitions the table shows medians, and without them
            // it shows the last run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Holds the registered name, for example "SharpenLuma/peer1/1280x960".
            const std::string name = run.run_name.function_name;
            if (median || (run.run_type == Run::RT_Iteration && !medians_.count(name))) {
                // The CPU time per iteration in the benchmark's unit, which is milliseconds as
                // registered in main.
                times_[name] = run.GetAdjustedCPUTime();
            }
            if (median) {
                medians_.insert(name);
            }
        }
    }

    // Prints one column pair per size, in the order given. A routine with no "ours" time at any
    // size is left out, as happens when the benchmark filter excludes it.
    void Print(const std::vector<Contenders>& all, const std::vector<std::string>& sizes) const {
        std::printf(
            "\nms per picture, one core; ours/it < 1: ours is faster; * nearest equivalent\n");
        std::printf("%-50s", "");
        for (const std::string& size : sizes) {
            std::printf("  %9s ms ours/it", size.c_str());
        }
        std::printf("\n");
        for (const Contenders& c : all) {
            if (std::none_of(sizes.begin(), sizes.end(), [&](const std::string& size) {
                    return Find(c, "ours", size) != nullptr;
                })) {
                continue;  // filtered out
            }
            std::printf("%s\n", c.routine);
            PrintRow(c, "  ours", "ours", sizes);
            PrintRow(c, "  scalar reference", "scalar", sizes);
            for (std::size_t i = 0; i < c.peers.size(); ++i) {
                const std::string label =
                    std::string(c.peers[i].nearest ? "* " : "  ") + c.peers[i].label;
                PrintRow(c, label, PeerKey(i), sizes);
            }
            PrintRow(c, "  memcpy of the output picture", "memcpy", sizes);
        }
    }

    // The shared naming rule that ties a peer's position in c.peers, used at registration in main,
    // to its label in the table.
    static std::string PeerKey(std::size_t index) { return "peer" + std::to_string(index); }

  private:
    // Returns the stored time, or nullptr when that benchmark did not run. The key must be built
    // exactly as main builds the name.
    const double* Find(const Contenders& c, const std::string& who, const std::string& size) const {
        const auto it = times_.find(std::string(c.routine) + "/" + who + "/" + size);
        return it == times_.end() ? nullptr : &it->second;
    }

    // A cell shows "-" when there is no time, the time alone on the ours row or when ours is
    // missing, and otherwise the time and ours / it. For example, ours at 2.0 ms and a peer at 4.0
    // ms gives 0.50, so ours is faster.
    void PrintRow(const Contenders& c, const std::string& label, const std::string& who,
                  const std::vector<std::string>& sizes) const {
        std::printf("%-50s", label.c_str());
        for (const std::string& size : sizes) {
            const double* time = Find(c, who, size);
            const double* ours = Find(c, "ours", size);
            if (time == nullptr) {
                std::printf("  %12s %7s", "-", "");
            } else if (ours == nullptr || who == "ours") {
                std::printf("  %12.3f %7s", *time, "");
            } else {
                std::printf("  %12.3f %7.2f", *time, *ours / *time);
            }
        }
        std::printf("\n");
    }

    // Maps the full benchmark name to its ms per picture. medians_ records which names already
    // have a median.
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

}  // namespace

// Registers, for every size and routine, ours, the scalar reference, each peer and a memcpy floor,
// then runs them and prints the table.
int main(int argc, char** argv) {
#ifdef ORVEX_HAVE_OPENCV
    // Zero threads makes OpenCV run its functions on the calling thread.
    cv::setNumThreads(0);  // one core, like the video thread
#endif
    const std::vector<std::pair<int, int>> sizes = {{1280, 960}, {1920, 1080}};
    const std::vector<Contenders> all = AllContenders();
    std::vector<std::string> sizeNames;
    for (auto [width, height] : sizes) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        sizeNames.push_back(size);
        for (const Contenders& c : all) {
            std::vector<std::pair<std::string, Work>> runs = {{"ours", c.ours},
                                                              {"scalar", c.scalar}};
            for (std::size_t i = 0; i < c.peers.size(); ++i) {
                runs.emplace_back(TableReporter::PeerKey(i), c.peers[i].work);
            }
            for (const auto& [who, work] : runs) {
                benchmark::RegisterBenchmark(
                    (std::string(c.routine) + "/" + who + "/" + size).c_str(),
                    [work = work, width = width, height = height](benchmark::State& state) {
                        // Runs before the timed loop, so building a size's pictures is never
                        // counted.
                        Pictures& p = PicturesFor(width, height);
                        for (auto _ : state) {
                            work(p);
                            // Makes the compiler treat memory as read and written, so the work
                            // cannot be optimised away.
                            benchmark::ClobberMemory();
                        }
                    })
                    ->Unit(benchmark::kMillisecond);
            }
            const auto floorBytes = c.floorBytes;
            benchmark::RegisterBenchmark(
                (std::string(c.routine) + "/memcpy/" + size).c_str(),
                [floorBytes, width = width, height = height](benchmark::State& state) {
                    Pictures& p = PicturesFor(width, height);
                    const std::size_t bytes = floorBytes(p);
                    for (auto _ : state) {
                        // Copies the same number of bytes as the routine's output. The contents do
                        // not matter; this only measures the memory traffic floor.
                        std::memcpy(p.out.data(), p.work2.data(), bytes);
                        benchmark::ClobberMemory();
                    }
                })
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Parses the flags (filter, repetitions) after registration and before running, so they apply
    // to every registered benchmark.
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints only after every benchmark has reported, so each row can show its ratio to ours.
    reporter.Print(all, sizeNames);
    benchmark::Shutdown();
    return 0;
}
