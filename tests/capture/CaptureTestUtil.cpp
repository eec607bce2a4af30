/*
 * Builds the fixtures the capture tests share: temporary folders, a deterministic B,G,R picture,
 * its row-reversed copy, the reference YUV conversion and JPEG encodings with and without Huffman
 * tables. The reference path runs MakeBgrPicture, then ReverseRows to make it bottom-up, then
 * ConvertBottomUp, which calls BgrToYuv444 on a slot it owns and reads the result back through
 * FromSlot as YUV bytes and six means.
 */
#include "tests/capture/CaptureTestUtil.h"

#include <turbojpeg.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace fs = std::filesystem;

TempDir::TempDir() {
    // The process id keeps parallel test processes apart and the shared counter keeps folders of
    // one process apart; remove_all clears any folder left under the same name.
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("orvex-capture-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::uint8_t> MakeBgrPicture(int width, int height) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
            // The casts wrap each value into a byte; at x 1, y 2 the pixel is B 13, G 64, R 248.
            p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<std::uint8_t>(x * 2 + y * 11 + 40);
            p[2] = static_cast<std::uint8_t>(255 - x * 5 - y);
        }
    }
    return bgr;
}

std::vector<std::uint8_t> ReverseRows(const std::vector<std::uint8_t>& bgr, int width, int height) {
    std::vector<std::uint8_t> out(bgr.size());
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        // Row y lands at height - 1 - y, so with 32 rows row 0 becomes row 31.
        std::memcpy(&out[(height - 1 - y) * row], &bgr[y * row], row);
    }
    return out;
}

ConvertedPicture ConvertBottomUp(const std::vector<std::uint8_t>& bottomUp, int width, int height,
                                 const ColourParams& params) {
    // The slot points into this local buffer of 4 bytes per pixel, so FromSlot must copy the
    // picture out before the buffer is freed on return.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width) * height * 4);
    FrameSlot slot;
    slot.data = buffer.data();
    slot.capacity = static_cast<std::int32_t>(buffer.size());
    slot.width = width;
    slot.height = height;
    BgrToYuv444(bottomUp.data(), slot, width, height, params);
    return FromSlot(slot);
}

ConvertedPicture FromSlot(const FrameSlot& slot) {
    ConvertedPicture p;
    p.yuv.assign(slot.data, slot.data + static_cast<std::size_t>(slot.width) * slot.height * 3);
    const float means[6] = {slot.meanR, slot.meanG, slot.meanB, slot.meanY, slot.meanU, slot.meanV};
    std::memcpy(p.means, means, sizeof means);
    return p;
}

std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& bgr, int width, int height,
                                     int subsampling) {
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> out;
    if (tjCompress2(tj, bgr.data(), width, 0, height, TJPF_BGR, &jpeg, &size, subsampling, 90, 0) ==
        0) {
        out.assign(jpeg, jpeg + size);
    }
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

std::vector<std::uint8_t> StripHuffmanTables(const std::vector<std::uint8_t>& jpeg) {
    // Walk the marker segments up to the start of scan; drop every DHT (FFC4).
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const std::uint8_t marker = jpeg[i + 1];
        // The length counts its own two bytes but not the marker, so the next segment starts at i
        // + 2 + length; the walk also stops at a byte that is not FF, and whatever is left is
        // copied unchanged.
        const std::size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (marker == 0xDA) {
            break;  // the scan and everything after it stay
        }
        if (marker != 0xC4) {
            out.insert(out.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + length);
        }
        i += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + i, jpeg.end());
    return out;
}
