#include "camera/WifiPicture.h"

#include "frames/FrameMailbox.h"

bool WifiPicture::Convert(const std::uint8_t* jpeg, std::size_t size, FrameMailbox& mailbox,
                          const ColourParams& params) {
    FrameSlot* slot = nullptr;
    int width = 0;
    int height = 0;
    BgrBandsToYuv444 converter;
    const auto start = [&](int w, int h) {
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
            return false;
        }
        if (w != width_ || h != height_) {
            width_ = 0;
            height_ = 0;
            if (!mailbox.PrepareSlots(w, h)) {
                return false;
            }
            width_ = w;
            height_ = h;
        }
        width = w;
        height = h;
        slot = mailbox.AcquireForWrite();
        // A slot that was being read when the size changed still has its old buffer.
        return slot != nullptr && mailbox.EnsureCapacity(*slot, w, h) &&
               converter.Start(*slot, w, h, params);
    };
    const auto band = [&](int firstRow, int rows, const std::uint8_t* bgr) {
        converter.Band(bgr, firstRow, rows);
    };
    if (!decoder_.DecodeBands(jpeg, size, start, band)) {
        return false;  // a slot taken stays Free: the picture is dropped
    }
    converter.Finish();
    mailbox.ReleaseAfterWrite(*slot, width, height);
    return true;
}
