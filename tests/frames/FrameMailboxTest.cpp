/*
 * Checks the two-slot mailbox's choice rules and its normal flow. The table tests write each
 * slot's state and sequence straight through SlotA and SlotB, make one acquire call on a fresh
 * mailbox, then compare which slot came back and both states afterwards. The flow tests go through
 * PrepareSlots, the acquire and release pairs, ResetMailbox and EnsureCapacity, checking sequence
 * numbers, buffer capacity and that a slot in SlotReading is never touched by reset or resize.
 */
#include <gtest/gtest.h>

#include "frames/FrameMailbox.h"

namespace {

// The state and sequence written into one slot before the call under test.
struct SlotSetup {
    std::int32_t state;
    std::int32_t sequence;
};

// One table row: the starting setup of both slots, the slot the call must return, and both states
// expected after it.
struct AcquireCase {
    const char* name;
    SlotSetup a;
    SlotSetup b;
    char taken;           // 'A', 'B' or '-' for none
    std::int32_t stateA;  // states after the call
    std::int32_t stateB;
};

// Sets the fields directly rather than through the release calls, so any mix of states, including
// one no sequence of calls could reach, can be arranged.
void Arrange(FrameMailbox& mailbox, const AcquireCase& c) {
    mailbox.SlotA().state = c.a.state;
    mailbox.SlotA().sequence = c.a.sequence;
    mailbox.SlotB().state = c.b.state;
    mailbox.SlotB().sequence = c.b.sequence;
}

// Turns the returned pointer into a letter so rows compare as chars; any non-null pointer that is
// not slot A reads as 'B'.
char Name(FrameMailbox& mailbox, const FrameSlot* slot) {
    return slot == nullptr ? '-' : slot == &mailbox.SlotA() ? 'A' : 'B';
}

// The reader takes the ready slot with the higher sequence (A on a tie), marks it SlotReading and
// frees the other ready slot. A slot already in SlotReading is left as it is.
TEST(FrameMailbox, ReaderTakesTheNewestReadyPicture) {
    const AcquireCase cases[] = {
        {"both ready, B newer", {SlotReady, 5}, {SlotReady, 6}, 'B', SlotFree, SlotReading},
        {"both ready, A newer", {SlotReady, 7}, {SlotReady, 6}, 'A', SlotReading, SlotFree},
        {"both ready, equal", {SlotReady, 4}, {SlotReady, 4}, 'A', SlotReading, SlotFree},
        {"only A ready", {SlotReady, 1}, {SlotFree, 9}, 'A', SlotReading, SlotFree},
        {"only B ready", {SlotReading, 1}, {SlotReady, 2}, 'B', SlotReading, SlotReading},
        {"nothing ready", {SlotFree, 1}, {SlotFree, 2}, '-', SlotFree, SlotFree},
        {"no buffers", {SlotNoBuffer, 0}, {SlotNoBuffer, 0}, '-', SlotNoBuffer, SlotNoBuffer},
    };
    for (const AcquireCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameMailbox mailbox;
        Arrange(mailbox, c);
        EXPECT_EQ(Name(mailbox, mailbox.AcquireForRead()), c.taken);
        EXPECT_EQ(mailbox.SlotA().state, c.stateA);
        EXPECT_EQ(mailbox.SlotB().state, c.stateB);
    }
}

// The writer prefers a free slot. With none free, it overwrites the older ready picture, ties
// going to B, and that slot drops to SlotFree. A slot being read, or one with no buffer, is never
// given out.
TEST(FrameMailbox, WriterTakesAFreeSlotOrOverwritesTheOlderPicture) {
    const AcquireCase cases[] = {
        {"A free", {SlotFree, 0}, {SlotReady, 3}, 'A', SlotFree, SlotReady},
        {"B free", {SlotReady, 3}, {SlotFree, 0}, 'B', SlotReady, SlotFree},
        {"reader holds A, B ready", {SlotReading, 1}, {SlotReady, 2}, 'B', SlotReading, SlotFree},
        {"reader holds B, A ready", {SlotReady, 2}, {SlotReading, 1}, 'A', SlotFree, SlotReading},
        {"both ready, A older", {SlotReady, 3}, {SlotReady, 4}, 'A', SlotFree, SlotReady},
        {"both ready, B older", {SlotReady, 4}, {SlotReady, 3}, 'B', SlotReady, SlotFree},
        {"both ready, equal", {SlotReady, 4}, {SlotReady, 4}, 'B', SlotReady, SlotFree},
        {"reading and no buffer",
         {SlotReading, 1},
         {SlotNoBuffer, 0},
         '-',
         SlotReading,
         SlotNoBuffer},
    };
    for (const AcquireCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameMailbox mailbox;
        Arrange(mailbox, c);
        EXPECT_EQ(Name(mailbox, mailbox.AcquireForWrite()), c.taken);
        EXPECT_EQ(mailbox.SlotA().state, c.stateA);
        EXPECT_EQ(mailbox.SlotB().state, c.stateB);
    }
}

TEST(FrameMailbox, PicturesFlowWithRisingFrameNumbersAndResetRestartsThem) {
    FrameMailbox mailbox;
    ASSERT_TRUE(mailbox.PrepareSlots(64, 48));
    for (FrameSlot* slot : {&mailbox.SlotA(), &mailbox.SlotB()}) {
        EXPECT_EQ(slot->state, SlotFree);
        // Four bytes a pixel: 64 × 48 × 4 = 12288 bytes.
        EXPECT_EQ(slot->capacity, 64 * 48 * 4);
        EXPECT_NE(slot->data, nullptr);
    }

    FrameSlot* first = mailbox.AcquireForWrite();
    ASSERT_NE(first, nullptr);
    mailbox.ReleaseAfterWrite(*first, 64, 48);
    EXPECT_EQ(first->format, kFormatPackedYuv444);
    EXPECT_EQ(first->width, 64);
    EXPECT_EQ(first->height, 48);
    // Each ReleaseAfterWrite numbers its picture, starting from 1.
    EXPECT_EQ(first->sequence, 1);
    EXPECT_EQ(first->state, SlotReady);

    FrameSlot* second = mailbox.AcquireForWrite();
    ASSERT_NE(second, first);
    mailbox.ReleaseAfterWrite(*second, 64, 48);
    EXPECT_EQ(second->sequence, 2);

    // Two pictures are ready, sequences 1 and 2. The reader gets 2, and picture 1 is freed at
    // once.
    FrameSlot* read = mailbox.AcquireForRead();
    EXPECT_EQ(read, second);
    EXPECT_EQ(first->state, SlotFree);  // the older picture was dropped
    mailbox.ReleaseAfterRead(*read);
    EXPECT_EQ(read->state, SlotFree);

    FrameSlot* third = mailbox.AcquireForWrite();
    mailbox.ReleaseAfterWrite(*third, 64, 48);
    // Reset frees the ready slot, zeroes its sequence and restarts the count, so the next written
    // picture is numbered 1 again.
    mailbox.ResetMailbox();
    EXPECT_EQ(third->state, SlotFree);
    EXPECT_EQ(third->sequence, 0);
    EXPECT_EQ(mailbox.AcquireForRead(), nullptr);
    FrameSlot* afterReset = mailbox.AcquireForWrite();
    mailbox.ReleaseAfterWrite(*afterReset, 64, 48);
    EXPECT_EQ(afterReset->sequence, 1);
}

// The one slot is in SlotReading when the reset comes, so it keeps both its state and its
// sequence.
TEST(FrameMailbox, ResetLeavesTheSlotBeingReadAlone) {
    FrameMailbox mailbox;
    ASSERT_TRUE(mailbox.PrepareSlots(8, 8));
    FrameSlot* slot = mailbox.AcquireForWrite();
    mailbox.ReleaseAfterWrite(*slot, 8, 8);
    ASSERT_EQ(mailbox.AcquireForRead(), slot);
    mailbox.ResetMailbox();
    EXPECT_EQ(slot->state, SlotReading);
    EXPECT_EQ(slot->sequence, 1);
}

TEST(FrameMailbox, BuffersGrowForLargerPicturesAndRefuseUnusableSizes) {
    FrameMailbox mailbox;
    // Zero or negative sizes, and 40000 × 40000 × 4 = 6,400,000,000 bytes, are refused. The slots
    // stay SlotNoBuffer, so the writer gets nothing.
    EXPECT_FALSE(mailbox.PrepareSlots(0, 10));
    EXPECT_FALSE(mailbox.PrepareSlots(10, -1));
    EXPECT_FALSE(mailbox.PrepareSlots(40000, 40000));  // more than 2 GB a slot
    EXPECT_EQ(mailbox.SlotA().state, SlotNoBuffer);
    EXPECT_EQ(mailbox.AcquireForWrite(), nullptr);

    ASSERT_TRUE(mailbox.PrepareSlots(16, 16));
    FrameSlot* held = mailbox.AcquireForWrite();
    ASSERT_EQ(held, &mailbox.SlotA());
    mailbox.ReleaseAfterWrite(*held, 16, 16);
    ASSERT_EQ(mailbox.AcquireForRead(), held);

    // The slot being read keeps its buffer; the other one grows.
    ASSERT_TRUE(mailbox.PrepareSlots(32, 32));
    // Slot A is being read, so it keeps 16 × 16 × 4 = 1024 bytes; B grows to 4096.
    EXPECT_EQ(held->capacity, 16 * 16 * 4);
    EXPECT_EQ(mailbox.SlotB().capacity, 32 * 32 * 4);

    mailbox.ReleaseAfterRead(*held);
    FrameSlot* next = mailbox.AcquireForWrite();
    // With A freed again, the writer picks A first, still holding only 1024 bytes.
    ASSERT_EQ(next, held);
    // EnsureCapacity grows the slot the writer holds to the requested size.
    ASSERT_TRUE(mailbox.EnsureCapacity(*next, 32, 32));
    EXPECT_EQ(next->capacity, 32 * 32 * 4);
    // A smaller picture keeps the larger buffer.
    ASSERT_TRUE(mailbox.EnsureCapacity(*next, 8, 8));
    EXPECT_EQ(next->capacity, 32 * 32 * 4);
}

}  // namespace
