#pragma once
// The thumbnail column without its window: the listed items in display order,
// the first shown row, the chosen item, and the row geometry of a client area.
// Rows are 140 pixels apart; a row holds a 208 x 117 thumbnail centred across
// the column and the 20-pixel name label below it. A column narrower than a
// thumbnail (the strip of a small screen) shrinks the thumbnails to its width,
// keeping their shape, and the rows with them.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "store/MediaListing.h"
#include "viewer/FileNameLabel.h"

class ThumbColumn {
  public:
    static constexpr int kRowPitch = 140;
    static constexpr int kThumbWidth = 208;
    static constexpr int kThumbHeight = 117;
    static constexpr int kLabelHeight = 20;
    // Rows loaded ahead of and behind the shown rows; with the shown rows they
    // stay below the thumbnail cache's size, so loading never evicts them.
    static constexpr int kLoadAhead = 384;
    static constexpr int kLoadBehind = 64;

    void SetClientSize(QSize size) { client_ = size; }

    // Empties the list and renumbers (no first row).
    void Clear();
    // The listed files become the items, in their order, and are renumbered.
    void SetItems(std::vector<MediaFile> files);
    // Fixes the first shown row for the items and the client height: 0 when
    // all fit (height / 117 rows), else kept but no further down than the last
    // item allows; -1 for an empty list.
    void Renumber();
    // One row up while the first shown row is above row 0.
    void ScrollUp();
    // One row down while the last item is below the last whole row.
    void ScrollDown();
    // Chooses the item; false (nothing changed, no notice due) when there is no
    // such item or it is already chosen.
    bool Select(int index);
    // Removes the item and renumbers; nothing happens for an unknown index.
    void Remove(int index);
    // Moves the first shown row so that the item is in a whole row.
    void ShowRow(int index);

    // The item whose thumbnail holds the point (right and bottom edges
    // excluded), or -1: the name label and the gap choose nothing.
    int HitTest(QPoint point) const;
    // Rows that can be seen (the last may be cut) and whole rows.
    int VisibleRows() const;
    int WholeRows() const;
    // The thumbnail of shown row r (0 at the top of the window).
    QRect ThumbRect(int row) const;
    // The name label under it.
    QRect LabelRect(int row) const;
    // The thumbnails' size in this column, and the distance between rows.
    QSize ThumbSize() const;
    int RowPitch() const;
    // The items to make thumbnails for, the shown ones first, then those
    // below, then those above.
    std::vector<int> LoadOrder() const;

    int Count() const { return static_cast<int>(items_.size()); }
    const MediaFile& Item(int index) const { return items_[static_cast<size_t>(index)]; }
    MediaFile& Item(int index) { return items_[static_cast<size_t>(index)]; }
    int TopIndex() const { return topIndex_; }
    int Chosen() const { return chosen_; }
    // The item showing `path`, or -1.
    int Find(const std::string& path) const;

  private:
    std::vector<MediaFile> items_;
    QSize client_;
    int topIndex_ = -1;
    int chosen_ = -1;
};
