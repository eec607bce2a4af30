#include "camera/WifiPicture.h"

#include "frames/FrameMailbox.h"

bool WifiPicture::Convert(const std::uint8_t* jpeg, std::size_t size, FrameMailbox& mailbox,
                          const ColourParams& params) {
    FrameSlot* slot = nullptr;
    int width = 0;
    int height = 0;
    // The six means of the whole picture, summed from the bands' means.
    double sums[6] = {};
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
        return slot != nullptr && mailbox.EnsureCapacity(*slot, w, h);
    };
    const auto band = [&](int firstRow, int rows, const std::uint8_t* bgr) {
        // The converter reads bottom-up rows; top-down rows read with the
        // opposite row order give the same picture. A flipped picture puts the
        // band at the mirrored place.
        ColourParams topDown = params;
        topDown.flip = params.flip > 0 ? 0 : 1;
        const int outRow = params.flip > 0 ? height - firstRow - rows : firstRow;
        FrameSlot part = *slot;
        part.data = slot->data + static_cast<std::size_t>(outRow) * width * 3;
        part.capacity = rows * width * 3;
        BgrToYuv444(bgr, part, width, rows, topDown);
        const double pixels = static_cast<double>(rows) * width;
        const float means[6] = {part.meanR, part.meanG, part.meanB,
                                part.meanY, part.meanU, part.meanV};
        for (int i = 0; i < 6; ++i) {
            sums[i] += means[i] * pixels;
        }
    };
    if (!decoder_.DecodeBands(jpeg, size, start, band)) {
        return false;  // a slot taken stays Free: the picture is dropped
    }
    const double pixels = static_cast<double>(width) * height;
    float* means[6] = {&slot->meanR, &slot->meanG, &slot->meanB,
                       &slot->meanY, &slot->meanU, &slot->meanV};
    for (int i = 0; i < 6; ++i) {
        *means[i] = static_cast<float>(sums[i] / pixels);
    }
    mailbox.ReleaseAfterWrite(*slot, width, height);
    return true;
}
