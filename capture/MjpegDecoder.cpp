#include "capture/MjpegDecoder.h"

#include <turbojpeg.h>

MjpegDecoder::MjpegDecoder() : handle_(tjInitDecompress()) {}

MjpegDecoder::~MjpegDecoder() {
    if (handle_) {
        tjDestroy(handle_);
    }
}

bool MjpegDecoder::ReadSize(const std::uint8_t* jpeg, std::size_t size, int& width, int& height) {
    if (!handle_ || !jpeg || size == 0 || size > 0x7fffffff) {
        return false;
    }
    int subsamp = 0, colorspace = 0;
    return tjDecompressHeader3(handle_, const_cast<unsigned char*>(jpeg),
                               static_cast<unsigned long>(size), &width, &height, &subsamp,
                               &colorspace) == 0;
}

bool MjpegDecoder::Decode(const std::uint8_t* jpeg, std::size_t size, std::uint8_t* bgr, int width,
                          int height) {
    if (!handle_ || !jpeg || size == 0 || size > 0x7fffffff || !bgr) {
        return false;
    }
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    auto* data = const_cast<unsigned char*>(jpeg);
    const auto bytes = static_cast<unsigned long>(size);
    if (tjDecompressHeader3(handle_, data, bytes, &w, &h, &subsamp, &colorspace) != 0 ||
        w != width || h != height) {
        return false;
    }
    // A truncated or damaged sample only raises a warning and decodes to a
    // partly grey picture; drop it instead, the next one follows shortly.
    return tjDecompress2(handle_, data, bytes, bgr, width, 0, height, TJPF_BGR,
                         TJFLAG_STOPONWARNING) == 0;
}
