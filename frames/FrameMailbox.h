#pragma once
// One picture in flight between a live source and the video thread, and the
// two-slot exchange that hands the newest complete picture over. Plain C++.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// Slot states. State 2 is never used by a slot.
enum FrameSlotState : std::int32_t {
    SlotNoBuffer = 0,  // no pixel buffer yet
    SlotFree = 1,      // may be written (the producer holds it while it writes)
    SlotReady = 3,     // holds an unread picture
    SlotReading = 4,   // taken by the video thread
};

// The only pixel format a slot holds: packed Y, U, V bytes, top-down, 3 bytes a pixel.
inline constexpr std::int32_t kFormatPackedYuv444 = 4;

struct FrameSlot {
    std::int32_t format = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t sequence = 0;  // the producer's frame number of the picture
    std::int32_t state = SlotNoBuffer;
    std::int32_t capacity = 0;     // bytes of data
    std::uint8_t* data = nullptr;  // owned by the mailbox
    // Means of the source picture before any gain, and of the converted picture.
    float meanR = 0, meanG = 0, meanB = 0;
    float meanY = 0, meanU = 0, meanV = 0;
};

// Two slots and one lock that guards only the slot states; pixels are written
// and read outside the lock by whoever holds the slot (state Free for the
// producer, Reading for the video thread). One producer, one reader.
class FrameMailbox {
  public:
    FrameMailbox() = default;
    FrameMailbox(const FrameMailbox&) = delete;
    FrameMailbox& operator=(const FrameMailbox&) = delete;

    // Producer, once per picture size: gives every slot not being read a buffer of
    // at least width x height x 4 bytes and makes slots without a buffer Free. A
    // slot being read keeps its buffer; the producer grows it later with
    // EnsureCapacity. False for a size that is not positive or too large.
    bool PrepareSlots(std::int32_t width, std::int32_t height);

    // Producer: the slot to convert the next picture into (its state becomes Free,
    // an unread picture in it is overwritten), or nullptr to drop the picture.
    // A slot taken and not released stays Free: nothing else is needed to give up.
    FrameSlot* AcquireForWrite();
    // Producer, for a slot it holds: grows the buffer to width x height x 4 bytes.
    bool EnsureCapacity(FrameSlot& slot, std::int32_t width, std::int32_t height);
    // Producer: marks the written picture Ready with format 4, the size and the
    // next frame number.
    void ReleaseAfterWrite(FrameSlot& slot, std::int32_t width, std::int32_t height);

    // Video thread: the newest Ready slot (state becomes Reading; an older Ready
    // picture is dropped), or nullptr.
    FrameSlot* AcquireForRead();
    // Video thread: the same, waiting up to `wait` for a picture to be released,
    // so that a new picture is taken the moment it is written, without polling.
    FrameSlot* AcquireForRead(std::chrono::milliseconds wait);
    // Video thread: gives the slot back as soon as its pixels are copied out.
    void ReleaseAfterRead(FrameSlot& slot);

    // Every Ready slot becomes Free with sequence 0; the frame counter restarts.
    void ResetMailbox();

    // For tests and diagnostics: the two slots (A, B).
    FrameSlot& SlotA() { return slotA_; }
    FrameSlot& SlotB() { return slotB_; }

  private:
    bool Grow(FrameSlot& slot, std::unique_ptr<std::uint8_t[]>& buffer, std::int32_t width,
              std::int32_t height);

    // The newest Ready slot taken for reading, or nullptr; lock_ held.
    FrameSlot* TakeNewestReady();

    std::mutex lock_;  // guards the state and sequence of both slots and frameCounter_
    std::condition_variable pictureReady_;  // a slot became Ready
    FrameSlot slotA_;
    FrameSlot slotB_;
    std::unique_ptr<std::uint8_t[]> bufferA_;
    std::unique_ptr<std::uint8_t[]> bufferB_;
    std::int32_t frameCounter_ = 0;
};
