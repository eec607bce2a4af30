#pragma once
// Helpers shared by the capture tests: temporary folders, reference pictures
// and the reference conversion every sample must match.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frames/FrameConvert.h"
#include "frames/FrameMailbox.h"

// A fresh folder under the system temporary folder, removed at destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A picture with every byte different across rows and columns (B,G,R top-down).
std::vector<std::uint8_t> MakeBgrPicture(int width, int height);

// The rows of a 3-byte-per-pixel picture in reverse order.
std::vector<std::uint8_t> ReverseRows(const std::vector<std::uint8_t>& bgr, int width, int height);

// What BgrToYuv444 makes of a bottom-up B,G,R picture, with the six means.
struct ConvertedPicture {
    std::vector<std::uint8_t> yuv;
    float means[6] = {};
};
ConvertedPicture ConvertBottomUp(const std::vector<std::uint8_t>& bottomUp, int width, int height,
                                 const ColourParams& params);
// The same read back from a slot.
ConvertedPicture FromSlot(const FrameSlot& slot);

// A JPEG of the picture (standard Huffman tables), and the same JPEG with its
// Huffman table segments cut out, as many UVC cameras send.
std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& bgr, int width, int height,
                                     int subsampling);
std::vector<std::uint8_t> StripHuffmanTables(const std::vector<std::uint8_t>& jpeg);
