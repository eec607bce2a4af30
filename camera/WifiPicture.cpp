#include "camera/WifiPicture.h"

#include <new>

#include "frames/FrameMailbox.h"

bool WifiPicture::Convert(const std::uint8_t* jpeg, std::size_t size, FrameMailbox& mailbox,
                          const ColourParams& params) {
    int width = 0;
    int height = 0;
    if (!decoder_.ReadSize(jpeg, size, width, height) || width <= 0 || height <= 0 ||
        width > kMaxSide || height > kMaxSide) {
        return false;
    }
    if (width != width_ || height != height_) {
        width_ = 0;
        height_ = 0;
        bgr_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width) * height * 3]);
        if (!bgr_ || !mailbox.PrepareSlots(width, height)) {
            return false;
        }
        width_ = width;
        height_ = height;
    }
    if (!decoder_.Decode(jpeg, size, bgr_.get(), width, height)) {
        return false;
    }
    FrameSlot* slot = mailbox.AcquireForWrite();
    // A slot that was being read when the size changed still has its old buffer.
    if (slot == nullptr || !mailbox.EnsureCapacity(*slot, width, height)) {
        return false;
    }
    // The converter reads a bottom-up picture; a top-down one read with the
    // opposite row order gives the same bytes.
    ColourParams topDown = params;
    topDown.flip = params.flip > 0 ? 0 : 1;
    if (!BgrToYuv444(bgr_.get(), *slot, width, height, topDown)) {
        return false;
    }
    mailbox.ReleaseAfterWrite(*slot, width, height);
    return true;
}
