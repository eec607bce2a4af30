#pragma once
// Decodes MJPG camera samples and WiFi camera pictures to 24-bit B,G,R
// top-down with libjpeg-turbo, whatever their chroma subsampling, in bands of
// a few rows. Samples without Huffman tables (as many UVC cameras send) decode
// with the standard tables.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class MjpegDecoder {
  public:
    MjpegDecoder();
    ~MjpegDecoder();
    MjpegDecoder(const MjpegDecoder&) = delete;
    MjpegDecoder& operator=(const MjpegDecoder&) = delete;

    // False when the decompressor could not be made: nothing decodes then.
    bool IsReady() const { return bands_ != nullptr; }

    // Rows of a picture decoded in bands, handed on while they are still in
    // the cache: the band's first row, its number of rows and its B,G,R pixels.
    using BandStart = std::function<bool(int width, int height)>;
    using BandSink = std::function<void(int firstRow, int rows, const std::uint8_t* bgr)>;
    // Decodes a picture of any size in bands of a few rows. `start` gets the
    // size from the header first and may refuse it; `band` gets every band in
    // order. False when refused, not a JPEG picture, or damaged; bands handed
    // on before damage was found are then not a whole picture.
    bool DecodeBands(const std::uint8_t* jpeg, std::size_t size, const BandStart& start,
                     const BandSink& band);

  private:
    struct Bands;  // libjpeg's decompressor and the band buffer

    std::unique_ptr<Bands> bands_;
};
