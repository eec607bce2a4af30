/*
 * Holds the column's items, its first shown row and its chosen item, and derives every row
 * rectangle from the client size. Each change to the list ends in Renumber, which reclamps the
 * first shown row, while scrolling and ShowRow move it themselves. SetClientSize alone reclamps
 * nothing, and -1 as first row means nothing is shown.
 */
#include "browser/ThumbColumn.h"

#include <algorithm>

void ThumbColumn::Clear() {
    items_.clear();
    chosen_ = -1;
    Renumber();
}

void ThumbColumn::SetItems(std::vector<MediaFile> files) {
    items_ = std::move(files);
    chosen_ = -1;
    // Reset to -1 so that Renumber, taking max(-1, 0), starts the new list at its top.
    topIndex_ = -1;
    Renumber();
}

void ThumbColumn::Renumber() {
    const int n = Count();
    if (n == 0) {
        topIndex_ = -1;
        return;
    }
    // The thumbnail height, not the row pitch: the Part's rule, kept.
    const int fitting = client_.height() / ThumbSize().height();
    // ThumbSize's height is at least 1, so this never divides by zero; a 400-pixel client with
    // full-size thumbnails fits 3.
    if (fitting >= n) {
        topIndex_ = 0;
        return;
    }
    topIndex_ = std::max(topIndex_, 0);
    if (topIndex_ + fitting >= n) {
        // With 10 items and 3 fitting, a first row of 8 becomes 7.
        topIndex_ = n - fitting;
    }
}

void ThumbColumn::ScrollUp() {
    if (topIndex_ > 0) {
        --topIndex_;
    }
}

void ThumbColumn::ScrollDown() {
    const int n = Count();
    if (topIndex_ < 0 || topIndex_ >= n - 1) {
        return;
    }
    // A 400-pixel client holds 2 whole 140-pixel rows, so with 10 items the first row stops at 8.
    if (topIndex_ + WholeRows() < n) {
        ++topIndex_;
    }
}

bool ThumbColumn::Select(int index) {
    if (index < 0 || index >= Count() || index == chosen_) {
        return false;
    }
    chosen_ = index;
    return true;
}

void ThumbColumn::Remove(int index) {
    if (index < 0 || index >= Count()) {
        return;
    }
    items_.erase(items_.begin() + index);
    if (chosen_ == index) {
        chosen_ = -1;
    } else if (chosen_ > index) {
        // Later items move up one, so the same item stays chosen.
        --chosen_;
    }
    Renumber();
}

void ThumbColumn::ShowRow(int index) {
    if (index < 0 || index >= Count()) {
        return;
    }
    // At least 1, so a client lower than one row still puts the item at the top.
    const int whole = std::max(WholeRows(), 1);
    if (index < topIndex_) {
        topIndex_ = index;
    } else if (index >= topIndex_ + whole) {
        // With 2 whole rows, a first row of 0 and item 5, the first row becomes 4.
        topIndex_ = index - whole + 1;
    }
    // No further down than the last item in the last whole row.
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, Count() - whole));
}

int ThumbColumn::HitTest(QPoint point) const {
    if (topIndex_ < 0) {
        return -1;
    }
    for (int row = 0; row < VisibleRows() && topIndex_ + row < Count(); ++row) {
        if (ThumbRect(row).contains(point)) {
            return topIndex_ + row;
        }
    }
    return -1;
}

int ThumbColumn::VisibleRows() const {
    return (client_.height() + RowPitch() - 1) / RowPitch();
}

int ThumbColumn::WholeRows() const {
    return client_.height() / RowPitch();
}

QSize ThumbColumn::ThumbSize() const {
    if (client_.width() >= kThumbWidth || client_.width() <= 0) {
        return {kThumbWidth, kThumbHeight};
    }
    // A 104-pixel column gives 104 x 58 (104 x 117 / 208, truncated).
    return {client_.width(), std::max(1, client_.width() * kThumbHeight / kThumbWidth)};
}

int ThumbColumn::RowPitch() const {
    // The 23-pixel gap stays fixed while the thumbnail shrinks, so 58-pixel thumbnails are 81
    // pixels apart.
    return ThumbSize().height() + kRowPitch - kThumbHeight;
}

QRect ThumbColumn::ThumbRect(int row) const {
    const QSize thumb = ThumbSize();
    return {(client_.width() - thumb.width()) / 2, row * RowPitch(), thumb.width(), thumb.height()};
}

QRect ThumbColumn::LabelRect(int row) const {
    const QRect thumb = ThumbRect(row);
    return {thumb.left(), thumb.bottom() + 1, thumb.width(), kLabelHeight};
}

std::vector<int> ThumbColumn::LoadOrder() const {
    std::vector<int> order;
    if (topIndex_ < 0) {
        return order;
    }
    const int shownEnd = std::min(Count(), topIndex_ + VisibleRows());
    const int aheadEnd = std::min(Count(), shownEnd + kLoadAhead);
    for (int i = topIndex_; i < aheadEnd; ++i) {
        order.push_back(i);
    }
    // With first row 10, the rows above go from 9 down to 0, as 10 - 64 is below zero.
    for (int i = topIndex_ - 1; i >= std::max(0, topIndex_ - kLoadBehind); --i) {
        order.push_back(i);
    }
    return order;
}

int ThumbColumn::Find(const std::string& path) const {
    for (int i = 0; i < Count(); ++i) {
        if (Item(i).path == path) {
            return i;
        }
    }
    return -1;
}
