#pragma once
// Decodes one MJPG camera sample or WiFi camera picture to 24-bit B,G,R
// top-down with libjpeg-turbo, whatever its chroma subsampling. Samples without
// Huffman tables (as many UVC cameras send) decode with the standard tables.

#include <cstddef>
#include <cstdint>

class MjpegDecoder {
  public:
    MjpegDecoder();
    ~MjpegDecoder();
    MjpegDecoder(const MjpegDecoder&) = delete;
    MjpegDecoder& operator=(const MjpegDecoder&) = delete;

    // False when the decompressor could not be made: nothing decodes then.
    bool IsReady() const { return handle_ != nullptr; }

    // The picture size its header claims; false when it is no JPEG header.
    bool ReadSize(const std::uint8_t* jpeg, std::size_t size, int& width, int& height);

    // Writes width x height x 3 bytes to bgr; false (bgr unspecified) when the
    // sample is not a JPEG picture of exactly that size or is damaged.
    bool Decode(const std::uint8_t* jpeg, std::size_t size, std::uint8_t* bgr, int width,
                int height);

  private:
    void* handle_;  // tjhandle
};
