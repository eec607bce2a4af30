#pragma once
// Camera-like samples for the benchmarks: the test pattern with sensor-like
// noise, so JPEG sizes and decode times resemble a real camera's rather than
// flat bars; as 24-bit BGR, as a YUY2 sample and as an MJPG (4:2:2, q85) sample.
// And the peer of every MJPG path: libjpeg-turbo decoding such a sample alone.

#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "capture/TestPattern.h"

inline std::vector<std::uint8_t> CameraPicture(int w, int h) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    RenderTestPattern(1234, w, h, bgr.data());
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (auto& b : bgr) {
        b = static_cast<std::uint8_t>(std::clamp(b + noise(rng), 0, 255));
    }
    return bgr;
}

inline std::vector<std::uint8_t> Yuy2Sample(int w, int h) {
    std::vector<std::uint8_t> bgr = CameraPicture(w, h);
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(w) * h * 4);
    std::vector<std::uint8_t> yuy2(static_cast<std::size_t>(w) * h * 2);
    libyuv::RGB24ToARGB(bgr.data(), w * 3, argb.data(), w * 4, w, h);
    libyuv::ARGBToYUY2(argb.data(), w * 4, yuy2.data(), w * 2, w, h);
    return yuy2;
}

inline std::vector<std::uint8_t> MjpgSample(int w, int h) {
    std::vector<std::uint8_t> bgr = CameraPicture(w, h);
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, bgr.data(), w, 0, h, TJPF_BGR, &jpeg, &size, TJSAMP_422, 85, 0);
    std::vector<std::uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

inline void DecodeMjpgSampleWithTurbojpeg(benchmark::State& state, int w, int h) {
    const std::vector<std::uint8_t> jpeg = MjpgSample(w, h);
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        tjDecompress2(tj, jpeg.data(), jpeg.size(), bgr.data(), w, 0, h, TJPF_BGR, 0);
        benchmark::ClobberMemory();
    }
    tjDestroy(tj);
}
