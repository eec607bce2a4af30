/*
 * Hands pictures from one writer to one reader through the slots. AcquireForWrite marks a slot
 * Busy, CommitWrite stamps it with the next sequence number and marks it Full, AcquireNewest hands
 * the reader the Full slot with the highest number, and ReleaseRead frees it. Every state change
 * happens under lock_, while the pixel copies run outside it on slots marked Busy.
 */
#include "record/RecordSlots.h"

#include <new>

bool RecordSlots::Allocate(size_t bytes) {
    std::lock_guard guard(lock_);
    for (RecordSlot& slot : slots_) {
        if (slot.capacity < bytes) {
            // The new buffer is allocated before reset drops the old one; a failed allocation
            // leaves capacity 0.
            slot.buffer.reset(new (std::nothrow) uint8_t[bytes]);
            slot.capacity = slot.buffer ? bytes : 0;
        }
        if (!slot.buffer) {
            // One failed slot resets every slot to NoBuffer, so no half-allocated pair is left.
            for (RecordSlot& other : slots_) {
                other = RecordSlot{};
            }
            return false;
        }
        slot.state = RecordSlot::Free;
    }
    return true;
}

void RecordSlots::Release() {
    std::lock_guard guard(lock_);
    for (RecordSlot& slot : slots_) {
        slot = RecordSlot{};
    }
}

RecordSlot* RecordSlots::AcquireForWrite() {
    std::lock_guard guard(lock_);
    RecordSlot* chosen = nullptr;
    for (RecordSlot& slot : slots_) {
        if (slot.state == RecordSlot::Free) {
            chosen = &slot;
            break;
        }
        // With no Free slot, the Full slot with the highest filledAt is overwritten. Busy slots
        // are skipped, so with both slots Busy the result is null.
        if (slot.state == RecordSlot::Full && (!chosen || slot.filledAt > chosen->filledAt)) {
            chosen = &slot;
        }
    }
    if (chosen) {
        chosen->state = RecordSlot::Busy;
    }
    return chosen;
}

void RecordSlots::CommitWrite(RecordSlot* slot, int width, int height) {
    std::lock_guard guard(lock_);
    ++slot->fillCount;
    slot->width = width;
    slot->height = height;
    // sequence_ starts at 0, so committed pictures get 1, 2, 3 and so on; a bigger filledAt means
    // a later picture.
    slot->filledAt = ++sequence_;
    slot->state = RecordSlot::Full;
}

RecordSlot* RecordSlots::AcquireNewest() {
    std::lock_guard guard(lock_);
    RecordSlot* newest = nullptr;
    for (RecordSlot& slot : slots_) {
        if (slot.state == RecordSlot::Full && (!newest || slot.filledAt > newest->filledAt)) {
            newest = &slot;
        }
    }
    // This runs after the newest slot is chosen, so only older Full slots become Free.
    for (RecordSlot& slot : slots_) {
        if (slot.state == RecordSlot::Full && &slot != newest) {
            slot.state = RecordSlot::Free;
        }
    }
    if (newest) {
        newest->state = RecordSlot::Busy;
    }
    return newest;
}

void RecordSlots::ReleaseRead(RecordSlot* slot) {
    std::lock_guard guard(lock_);
    slot->state = RecordSlot::Free;
}

RecordSlot::State RecordSlots::StateOf(int index) const {
    std::lock_guard guard(lock_);
    return slots_[index].state;
}
