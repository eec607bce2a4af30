// A producer at full speed and a slow reader: the reader must never see a torn
// picture, and must see pictures in rising order; a waiting reader is woken by
// each picture. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "frames/FrameMailbox.h"

namespace {

// Every byte of picture n depends on n and on its position.
std::uint8_t PatternByte(std::int32_t n, std::size_t i) {
    return static_cast<std::uint8_t>(n * 37 + i * 11 + (i >> 7));
}

void Stamp(FrameSlot& slot, std::int32_t n, std::int32_t width, std::int32_t height) {
    const std::size_t bytes = std::size_t(3) * width * height;
    std::memcpy(slot.data, &n, sizeof n);
    for (std::size_t i = sizeof n; i < bytes; ++i) {
        slot.data[i] = PatternByte(n, i);
    }
}

// The picture's own stamp, or -1 when any byte disagrees with it.
std::int32_t CheckedStamp(const FrameSlot& slot) {
    std::int32_t n = 0;
    std::memcpy(&n, slot.data, sizeof n);
    const std::size_t bytes = std::size_t(3) * slot.width * slot.height;
    for (std::size_t i = sizeof n; i < bytes; ++i) {
        if (slot.data[i] != PatternByte(n, i)) {
            return -1;
        }
    }
    return n;
}

// Stops the producer however the reader's checks end.
struct Stopper {
    std::atomic<bool>& running;
    std::thread& thread;
    ~Stopper() {
        running.store(false);
        thread.join();
    }
};

TEST(FrameMailboxLoad, SlowReaderNeverSeesATornPicture) {
    FrameMailbox mailbox;
    ASSERT_TRUE(mailbox.PrepareSlots(64, 48));
    std::atomic<bool> running{true};
    std::atomic<std::int32_t> written{0};

    std::thread producer([&] {
        std::int32_t n = 0;
        while (running.load()) {
            FrameSlot* slot = mailbox.AcquireForWrite();
            if (slot == nullptr) {
                std::this_thread::yield();
                continue;
            }
            // The picture size changes now and then; the held slot grows.
            const bool large = (n / 300) % 2 == 1;
            const std::int32_t width = large ? 160 : 64;
            const std::int32_t height = large ? 120 : 48;
            ASSERT_TRUE(mailbox.EnsureCapacity(*slot, width, height));
            Stamp(*slot, ++n, width, height);
            mailbox.ReleaseAfterWrite(*slot, width, height);
            written.store(n);
        }
    });

    const Stopper stopper{running, producer};

    std::int32_t pictures = 0;
    std::int32_t last = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
        FrameSlot* slot = mailbox.AcquireForRead();
        if (slot == nullptr) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        // Hold the slot a while, as a busy video thread does, then check it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::int32_t stamp = CheckedStamp(*slot);
        ASSERT_NE(stamp, -1) << "torn picture after " << last;
        EXPECT_EQ(slot->sequence, stamp);
        EXPECT_EQ(slot->format, kFormatPackedYuv444);
        EXPECT_GT(stamp, last);
        last = stamp;
        ++pictures;
        mailbox.ReleaseAfterRead(*slot);
    }
    EXPECT_GT(pictures, 50);
    EXPECT_GT(written.load(), pictures);  // the slow reader dropped pictures
}

// A reader that waits is woken by each release: it takes every picture of a
// producer that writes the next only once the last was taken, without polling
// (a missed wake would cost the whole long wait each time), and a wait with
// nothing released ends empty.
TEST(FrameMailboxLoad, WaitingReaderIsWokenByEachPicture) {
    constexpr std::int32_t kPictures = 200;
    FrameMailbox mailbox;
    ASSERT_TRUE(mailbox.PrepareSlots(16, 16));
    EXPECT_EQ(mailbox.AcquireForRead(std::chrono::milliseconds(1)), nullptr);
    std::atomic<std::int32_t> taken{0};
    std::atomic<bool> running{true};
    std::thread producer([&] {
        for (std::int32_t n = 1; n <= kPictures; ++n) {
            while (taken.load() < n - 1) {
                if (!running.load()) {
                    return;
                }
                std::this_thread::yield();
            }
            FrameSlot* slot = mailbox.AcquireForWrite();
            ASSERT_NE(slot, nullptr);
            Stamp(*slot, n, 16, 16);
            mailbox.ReleaseAfterWrite(*slot, 16, 16);
        }
    });
    const Stopper stopper{running, producer};
    for (std::int32_t n = 1; n <= kPictures; ++n) {
        FrameSlot* slot = mailbox.AcquireForRead(std::chrono::seconds(30));
        ASSERT_NE(slot, nullptr) << "picture " << n;
        EXPECT_EQ(CheckedStamp(*slot), n);
        mailbox.ReleaseAfterRead(*slot);
        taken.store(n);
    }
}

}  // namespace
