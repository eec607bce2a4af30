#pragma once
// Decodes one MJPG camera sample or WiFi camera picture to 24-bit B,G,R
// top-down with libjpeg-turbo, whatever its chroma subsampling. Samples without
// Huffman tables (as many UVC cameras send) decode with the standard tables.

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
    bool IsReady() const { return handle_ != nullptr && bands_ != nullptr; }

    // Writes width x height x 3 bytes to bgr; false (bgr unspecified) when the
    // sample is not a JPEG picture of exactly that size or is damaged.
    bool Decode(const std::uint8_t* jpeg, std::size_t size, std::uint8_t* bgr, int width,
                int height);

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

    void* handle_;  // tjhandle
    std::unique_ptr<Bands> bands_;
};
