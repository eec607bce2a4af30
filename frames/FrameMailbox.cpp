/*
 * Hands pictures from one producer to one reader through two slots whose states, sequences and
 * frame counter change only under lock_, while the pixels live in bufferA_ and bufferB_ behind
 * slot.data. The producer prepares buffers with PrepareSlots, then for each picture calls
 * AcquireForWrite, writes, and calls ReleaseAfterWrite, which numbers the slot and wakes a waiting
 * reader. The reader takes the newest Ready slot with AcquireForRead and returns it with
 * ReleaseAfterRead.
 */
#include "frames/FrameMailbox.h"

#include <limits>
#include <new>

namespace {

// Bytes a slot buffer needs for a picture, or 0 when the size is unusable.
std::int32_t BufferBytes(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // The 64-bit product keeps the limit check meaningful: 1280 x 960 gives 4,915,200 bytes, while
    // 40000 x 40000 gives 6.4e9 and so returns 0.
    const std::int64_t bytes = std::int64_t{width} * height * 4;
    return bytes > std::numeric_limits<std::int32_t>::max() ? 0 : static_cast<std::int32_t>(bytes);
}

}  // namespace

bool FrameMailbox::Grow(FrameSlot& slot, std::unique_ptr<std::uint8_t[]>& buffer,
                        std::int32_t width, std::int32_t height) {
    const std::int32_t bytes = BufferBytes(width, height);
    if (bytes == 0) {
        return false;
    }
    // Buffers only grow, so a smaller picture reuses the larger buffer; if allocation fails, the
    // old buffer and capacity stay.
    if (slot.capacity >= bytes) {
        return true;
    }
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[bytes]);
    if (!grown) {
        return false;
    }
    buffer = std::move(grown);
    slot.data = buffer.get();
    slot.capacity = bytes;
    return true;
}

bool FrameMailbox::PrepareSlots(std::int32_t width, std::int32_t height) {
    std::lock_guard guard(lock_);
    bool ok = true;
    for (auto [slot, buffer] : {std::pair{&slotA_, &bufferA_}, std::pair{&slotB_, &bufferB_}}) {
        // A slot being read keeps its buffer, and a failure on one slot still lets the other be
        // prepared.
        if (slot->state == SlotReading) {
            continue;
        }
        if (!Grow(*slot, *buffer, width, height)) {
            ok = false;
            continue;
        }
        if (slot->state == SlotNoBuffer) {
            slot->state = SlotFree;
        }
    }
    return ok;
}

bool FrameMailbox::EnsureCapacity(FrameSlot& slot, std::int32_t width, std::int32_t height) {
    // The producer holds the slot (state Free), so the reader never touches its
    // buffer; the lock only orders the new pointer before the slot's release.
    std::lock_guard guard(lock_);
    return Grow(slot, &slot == &slotA_ ? bufferA_ : bufferB_, width, height);
}

FrameSlot* FrameMailbox::AcquireForWrite() {
    std::lock_guard guard(lock_);
    FrameSlot* taken = nullptr;
    const std::int32_t a = slotA_.state;
    const std::int32_t b = slotB_.state;
    // A, holding an unread picture, is taken while B is being read, because that picture can then
    // only be replaced.
    if (a == SlotFree || (a == SlotReady && b == SlotReading)) {
        taken = &slotA_;
    } else if (b == SlotFree || (b == SlotReady && a == SlotReading)) {
        taken = &slotB_;
    } else if (a == SlotReady && b == SlotReady) {
        // Overwrite the older picture; equal frame numbers give slot B.
        taken = slotB_.sequence > slotA_.sequence ? &slotA_ : &slotB_;
    }
    // nullptr remains when, for example, A is Reading and B has no buffer.
    if (taken != nullptr) {
        taken->state = SlotFree;
    }
    return taken;
}

void FrameMailbox::ReleaseAfterWrite(FrameSlot& slot, std::int32_t width, std::int32_t height) {
    std::lock_guard guard(lock_);
    // Wrapping to 1 keeps 0, the value ResetMailbox leaves, out of released sequences.
    frameCounter_ =
        frameCounter_ == std::numeric_limits<std::int32_t>::max() ? 1 : frameCounter_ + 1;
    slot.format = kFormatPackedYuv444;
    slot.width = width;
    slot.height = height;
    slot.sequence = frameCounter_;
    slot.state = SlotReady;
    pictureReady_.notify_one();
}

FrameSlot* FrameMailbox::AcquireForRead() {
    std::lock_guard guard(lock_);
    return TakeNewestReady();
}

FrameSlot* FrameMailbox::AcquireForRead(std::chrono::milliseconds wait) {
    std::unique_lock guard(lock_);
    pictureReady_.wait_for(
        guard, wait, [this] { return slotA_.state == SlotReady || slotB_.state == SlotReady; });
    return TakeNewestReady();
}

FrameSlot* FrameMailbox::TakeNewestReady() {
    FrameSlot* taken = nullptr;
    const bool aReady = slotA_.state == SlotReady;
    const bool bReady = slotB_.state == SlotReady;
    if (aReady && !bReady) {
        taken = &slotA_;
    } else if (bReady && !aReady) {
        taken = &slotB_;
    } else if (aReady && bReady) {
        // Show the newest picture and drop the other; equal frame numbers give slot A.
        const bool newestB = slotB_.sequence > slotA_.sequence;
        taken = newestB ? &slotB_ : &slotA_;
        (newestB ? slotA_ : slotB_).state = SlotFree;
    }
    if (taken != nullptr) {
        taken->state = SlotReading;
    }
    return taken;
}

void FrameMailbox::ReleaseAfterRead(FrameSlot& slot) {
    std::lock_guard guard(lock_);
    // A second release of the same slot changes nothing.
    if (slot.state == SlotReading) {
        slot.state = SlotFree;
    }
}

void FrameMailbox::ResetMailbox() {
    std::lock_guard guard(lock_);
    for (FrameSlot* slot : {&slotA_, &slotB_}) {
        // Slots held by the producer or the reader keep their state.
        if (slot->state == SlotReady) {
            slot->state = SlotFree;
            slot->sequence = 0;
        }
    }
    frameCounter_ = 0;
}
