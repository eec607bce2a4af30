#include "record/RecordSlots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

constexpr size_t kBytes = 64;

TEST(RecordSlots, WriterAndReaderNeverShareASlot) {
    RecordSlots slots;
    ASSERT_TRUE(slots.Allocate(kBytes));

    RecordSlot* first = slots.AcquireForWrite();
    slots.CommitWrite(first, 4, 4);
    RecordSlot* second = slots.AcquireForWrite();
    ASSERT_NE(first, second);  // a free slot is preferred to a full one
    slots.CommitWrite(second, 4, 4);

    // The reader takes the newest picture; the older one is stale and freed.
    RecordSlot* read = slots.AcquireNewest();
    EXPECT_EQ(read, second);
    EXPECT_EQ(read->fillCount, 1u);
    EXPECT_EQ(slots.StateOf(0), RecordSlot::Free);

    // While the reader copies, the writer only ever gets the other slot.
    for (int i = 0; i < 3; ++i) {
        RecordSlot* write = slots.AcquireForWrite();
        ASSERT_EQ(write, first);
        slots.CommitWrite(write, 4, 4);
    }
    EXPECT_EQ(first->fillCount, 4u);  // replaced, not queued
    slots.ReleaseRead(read);
    EXPECT_EQ(slots.AcquireNewest(), first);
}

TEST(RecordSlots, BothFullReplacesTheOneFilledLast) {
    RecordSlots slots;
    ASSERT_TRUE(slots.Allocate(kBytes));
    RecordSlot* a = slots.AcquireForWrite();
    slots.CommitWrite(a, 4, 4);
    RecordSlot* b = slots.AcquireForWrite();
    slots.CommitWrite(b, 4, 4);
    EXPECT_EQ(slots.AcquireForWrite(), b);
}

TEST(RecordSlots, NothingToReadBeforeAWriteOrAfterRelease) {
    RecordSlots slots;
    EXPECT_EQ(slots.AcquireForWrite(), nullptr);  // no buffers yet
    ASSERT_TRUE(slots.Allocate(kBytes));
    EXPECT_EQ(slots.AcquireNewest(), nullptr);
    slots.Release();
    EXPECT_EQ(slots.StateOf(0), RecordSlot::NoBuffer);
    EXPECT_EQ(slots.StateOf(1), RecordSlot::NoBuffer);
}

// Every picture the reader copies must be whole: the writer fills a slot with
// one byte value, the reader checks that all bytes agree.
TEST(RecordSlots, ConcurrentCopiesNeverTearAPicture) {
    constexpr size_t kPicture = 64 * 1024;
    RecordSlots slots;
    ASSERT_TRUE(slots.Allocate(kPicture));
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            if (RecordSlot* slot = slots.AcquireForWrite()) {
                std::memset(slot->buffer.get(), i & 0xff, kPicture);
                slots.CommitWrite(slot, 1, 1);
            }
        }
        writing = false;
    });
    int torn = 0;
    int pictures = 0;
    while (writing) {
        if (RecordSlot* slot = slots.AcquireNewest()) {
            const uint8_t* p = slot->buffer.get();
            torn += std::memcmp(p, p + 1, kPicture - 1) != 0;
            ++pictures;
            slots.ReleaseRead(slot);
        }
    }
    writer.join();
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(torn, 0);
}

}  // namespace
