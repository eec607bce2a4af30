/*
 * Renders the numbered test pattern into a reused BGR buffer and scales it by a brightness level.
 * It then encodes it with the object's own libjpeg-turbo compressor and splices a comment segment
 * carrying the number in right after the start marker. The free functions damage a finished JPEG
 * in place: they halve it, rewrite the sides in the first baseline frame header, or insert
 * maximum-size comment segments.
 */
#include "tools/wifi_camsim/SimPictures.h"

#include <turbojpeg.h>

#include <algorithm>
#include <string>

#include "capture/TestPattern.h"

namespace {

constexpr int kNeutralBrightness = 60;
constexpr std::uint16_t kHugeSide = 60000;

// Any value other than k420 and k444, k422 included, maps to 4:2:2.
int TurboSubsampling(Subsampling s) {
    switch (s) {
        case Subsampling::k420:
            return TJSAMP_420;
        case Subsampling::k444:
            return TJSAMP_444;
        default:
            return TJSAMP_422;
    }
}

}  // namespace

SimPictures::SimPictures(Subsampling subsampling, int quality)
    : compressor_(tjInitCompress()),
      subsampling_(TurboSubsampling(subsampling)),
      quality_(quality) {}

SimPictures::~SimPictures() {
    if (compressor_ != nullptr) {
        tjDestroy(compressor_);
    }
}

std::vector<std::uint8_t> SimPictures::Make(std::uint32_t number, int width, int height,
                                            int brightness) {
    // A null compressor, left when initialisation fails, and a non-positive side both yield an
    // empty picture.
    if (compressor_ == nullptr || width <= 0 || height <= 0) {
        return {};
    }
    // Kept as a member so that calls at an unchanged size reuse its storage; three bytes per pixel
    // for TJPF_BGR.
    bgr_.resize(static_cast<std::size_t>(width) * height * 3);
    RenderTestPattern(number, width, height, bgr_.data());
    if (brightness != kNeutralBrightness) {
        // Level 0 gives 40 % of the pattern, 100 gives 140 %.
        const int gain = 40 + brightness;
        for (std::uint8_t& v : bgr_) {
            // Integer scaling clamped at 255: at level 100 a value of 200 becomes 280 and is held
            // at 255; at level 0 it becomes 80.
            v = static_cast<std::uint8_t>(std::min(255, v * gain / 100));
        }
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A pitch of 0 tells turbojpeg the rows are packed at width * 3 bytes; turbojpeg allocates the
    // output, which tjFree must release.
    if (tjCompress2(compressor_, bgr_.data(), width, 0, height, TJPF_BGR, &jpeg, &size,
                    subsampling_, quality_, 0) != 0) {
        tjFree(jpeg);
        return {};
    }
    // A comment segment after the start marker carries the picture number, so
    // a test can tell which picture it was handed.
    const std::string tag = "camsim " + std::to_string(number);
    // The longest tag is "camsim 4294967295", so the length, which counts its own two bytes, stays
    // below 256 and fits the low byte written below.
    const auto length = static_cast<std::uint8_t>(tag.size() + 2);
    // Bytes 0 and 1 are the start marker; the comment marker and the big-endian length follow
    // them.
    std::vector<std::uint8_t> out(jpeg, jpeg + 2);
    out.insert(out.end(), {0xFF, 0xFE, 0, length});
    out.insert(out.end(), tag.begin(), tag.end());
    out.insert(out.end(), jpeg + 2, jpeg + size);
    tjFree(jpeg);
    return out;
}

void Truncate(std::vector<std::uint8_t>& jpeg) {
    jpeg.resize(jpeg.size() / 2);
}

void ClaimHugeSize(std::vector<std::uint8_t>& jpeg) {
    // Baseline frame header: FF C0, length (2), precision (1), height (2), width (2).
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            for (const std::size_t at : {i + 5, i + 7}) {
                jpeg[at] = static_cast<std::uint8_t>(kHugeSide >> 8);
                jpeg[at + 1] = static_cast<std::uint8_t>(kHugeSide & 0xFF);
            }
            return;
        }
    }
}

void PadBeyond(std::vector<std::uint8_t>& jpeg, std::size_t bytes) {
    constexpr std::size_t kSegment = 65535;  // the largest segment: length field included
    std::vector<std::uint8_t> padding;
    // Each segment is the FF FE marker plus 65535 bytes of length and filler, 65537 in all;
    // segments are added until the total exceeds `bytes`, so a 100000-byte picture padded beyond
    // 2101248 bytes takes 31 of them.
    while (jpeg.size() + padding.size() <= bytes) {
        padding.insert(padding.end(), {0xFF, 0xFE, 0xFF, 0xFF});
        padding.insert(padding.end(), kSegment - 2, 'x');
    }
    // Inserted straight after the start marker, ahead of the frame header, so the picture's own
    // segments are untouched.
    jpeg.insert(jpeg.begin() + 2, padding.begin(), padding.end());
}
