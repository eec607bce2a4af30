#pragma once

// The two hand-over slots between the live video thread (writer) and the
// recorder's encoder thread (reader). Each slot holds one I420 picture. A
// slot being filled or emptied is marked busy, so the two threads never copy
// the same slot at once; the lock guards only the states, never a copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

struct RecordSlot {
    enum State { NoBuffer = 0, Free = 1, Full = 2, Busy = 3 };
    State state = NoBuffer;
    int width = 0;
    int height = 0;
    uint32_t fillCount = 0;
    uint64_t filledAt = 0;  // hand-over sequence number of the picture in it
    size_t capacity = 0;
    std::unique_ptr<uint8_t[]> buffer;
};

class RecordSlots {
  public:
    // Gives both slots at least `bytes` of buffer (a buffer is replaced only
    // when too small) and makes them free. False when memory runs out; both
    // slots are then released.
    bool Allocate(size_t bytes);
    // Frees both buffers. Only while no thread holds a slot.
    void Release();

    // Writer side: a free slot, else the full slot filled last (its picture
    // is replaced, never queued); null when none can be taken.
    RecordSlot* AcquireForWrite();
    void CommitWrite(RecordSlot* slot, int width, int height);

    // Reader side: the newest full slot, or null. Older full slots are freed,
    // since their picture will never be encoded.
    RecordSlot* AcquireNewest();
    void ReleaseRead(RecordSlot* slot);

    // For tests: the state of slot 0 (A) or 1 (B).
    RecordSlot::State StateOf(int index) const;

  private:
    mutable std::mutex lock_;  // guards the slots' states and sequence numbers
    RecordSlot slots_[2];
    uint64_t sequence_ = 0;
};
