#include "capture/SampleGrabberCB.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include <cstring>

namespace {

// Whether an uncompressed sample holds height rows of rowBytes at its stride.
bool HoldsRows(const RawFrame& f, int rowBytes) {
    return f.stride >= rowBytes &&
           f.bytes >= static_cast<std::size_t>(f.stride) * (f.height - 1) + rowBytes;
}

}  // namespace

void CSampleGrabberCB::SetStreamSize(int width, int height) {
    width_ = width;
    height_ = height;
    const auto pixels = static_cast<std::size_t>(width) * height;
    bgr_ = std::make_unique<std::uint8_t[]>(pixels * 3);
    argb_ = std::make_unique<std::uint8_t[]>(pixels * 4);
}

void CSampleGrabberCB::SetColourParams(const ColourParams& params) {
    std::lock_guard lock(paramsLock_);
    params_ = params;
}

const std::uint8_t* CSampleGrabberCB::ToTopDownBgr(const RawFrame& f) {
    const int w = width_;
    const int h = height_;
    if (!f.data || f.width != w || f.height != h || w <= 0 || h <= 0 || !bgr_) {
        return nullptr;
    }
    switch (f.code) {
        case kFormatYuy2:
            if (!HoldsRows(f, w * 2) || w % 2 != 0 ||
                libyuv::YUY2ToARGB(f.data, f.stride, argb_.get(), w * 4, w, h) != 0 ||
                libyuv::ARGBToRGB24(argb_.get(), w * 4, bgr_.get(), w * 3, w, h) != 0) {
                return nullptr;
            }
            return bgr_.get();
        case kFormatRgb32:
            if (!HoldsRows(f, w * 4) ||
                libyuv::ARGBToRGB24(f.data, f.stride, bgr_.get(), w * 3, w, h) != 0) {
                return nullptr;
            }
            return bgr_.get();
        case kFormatRgb24:
            if (!HoldsRows(f, w * 3)) {
                return nullptr;
            }
            if (f.stride == w * 3) {
                return f.data;  // already the layout wanted: no copy
            }
            for (int y = 0; y < h; ++y) {
                std::memcpy(bgr_.get() + static_cast<std::size_t>(y) * w * 3,
                            f.data + static_cast<std::size_t>(y) * f.stride,
                            static_cast<std::size_t>(w) * 3);
            }
            return bgr_.get();
        default:
            return nullptr;
    }
}

void CSampleGrabberCB::OnFrame(const RawFrame& frame) {
    if (!enabled_) {
        return;
    }
    FrameSlot* slot = mailbox_.AcquireForWrite();
    if (!slot) {
        return;  // both slots busy: drop the sample
    }
    ColourParams params;
    {
        std::lock_guard lock(paramsLock_);
        params = params_;
    }
    if (frame.code == kFormatMjpg ? DecodeMjpg(frame, *slot, params)
                                  : ConvertUncompressed(frame, *slot, params)) {
        mailbox_.ReleaseAfterWrite(*slot, width_, height_);
    }
    // Otherwise the slot stays Free and the sample is dropped.
}

bool CSampleGrabberCB::DecodeMjpg(const RawFrame& f, FrameSlot& slot, const ColourParams& params) {
    if (!f.data || f.width != width_ || f.height != height_) {
        return false;
    }
    // Each band of decoded rows is converted while it is still in the cache,
    // instead of the whole picture going through memory twice.
    BgrBandsToYuv444 converter;
    const auto start = [&](int w, int h) {
        return w == width_ && h == height_ && converter.Start(slot, w, h, params);
    };
    const auto band = [&](int firstRow, int rows, const std::uint8_t* bgr) {
        converter.Band(bgr, firstRow, rows);
    };
    if (!decoder_.DecodeBands(f.data, f.bytes, start, band)) {
        return false;
    }
    converter.Finish();
    return true;
}

bool CSampleGrabberCB::ConvertUncompressed(const RawFrame& f, FrameSlot& slot,
                                           ColourParams params) {
    const std::uint8_t* bgr = ToTopDownBgr(f);
    // The converter reads a bottom-up picture; reading a top-down one with the
    // opposite row order gives the same bytes and means without flipping it.
    params.flip = params.flip > 0 ? 0 : 1;
    return bgr && BgrToYuv444(bgr, slot, width_, height_, params);
}
