/*
 * Double-buffers published pictures: Publish fills a spare QImage outside the lock, then swaps it
 * in as picture_ and keeps the old picture as the next spare, so readers only ever copy whole
 * pictures under lock_.
 */
#include "live/LiveDisplay.h"

#include <cstring>
#include <utility>

bool LiveDisplay::Publish(const std::uint8_t* bgra, int width, int height) {
    if (width <= 0 || height <= 0 || bgra == nullptr) {
        return false;
    }
    QImage next;
    {
        std::lock_guard guard(lock_);
        next = std::move(spare_);
    }
    // A size change or a first call allocates a new picture; otherwise the spare's memory is
    // reused.
    if (next.width() != width || next.height() != height) {
        next = QImage(width, height, QImage::Format_RGB32);
        if (next.isNull()) {
            return false;
        }
    }
    // The copy runs outside the lock; bits() detaches if a painter still shares it.
    std::uint8_t* bits = next.bits();
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // When the rows carry no padding, the picture is copied in one call; otherwise it is copied
    // row by row into each scan line.
    if (static_cast<std::size_t>(next.bytesPerLine()) == row) {
        std::memcpy(bits, bgra, row * static_cast<std::size_t>(height));
    } else {
        for (int y = 0; y < height; ++y) {
            std::memcpy(next.scanLine(y), bgra + row * static_cast<std::size_t>(y), row);
        }
    }
    std::lock_guard guard(lock_);
    spare_ = std::move(picture_);
    picture_ = std::move(next);
    return true;
}

QImage LiveDisplay::Picture() const {
    std::lock_guard guard(lock_);
    return picture_;
}

void LiveDisplay::SetStoredPicture(QImage picture) {
    std::lock_guard guard(lock_);
    stored_ = std::move(picture);
}

QImage LiveDisplay::StoredPicture() const {
    std::lock_guard guard(lock_);
    return stored_;
}

void LiveDisplay::Clear() {
    std::lock_guard guard(lock_);
    picture_ = QImage();
    spare_ = QImage();
    stored_ = QImage();
}
