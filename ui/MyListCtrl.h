#pragma once
// The owner-drawn report list: tall fixed rows, large cell text placed by the
// header's alignment codes, and the shaded header CHeaderCtrlCl. Rows and cells
// are handled like the platform list: insert, set and read text, delete, count,
// first selected row; a click reports the row under the pointer or -1.
// Colours are 0x00BBGGRR.

#include <QTableWidget>
#include <cstdint>

#include "ui/HeaderCtrlCl.h"

class CMyListCtrl : public QTableWidget {
    Q_OBJECT
  public:
    enum class ColumnAlign { Left, Centre, Right };
    // What a cell shows at most: the list hands cell text through a 256-character buffer.
    static constexpr int kMaxCellChars = 255;

    explicit CMyListCtrl(QWidget* parent = nullptr);

    // Appearance, set by the owner at initialisation.
    void SetBkColor(std::uint32_t bgr);
    void SetTextColor(std::uint32_t bgr) { textColour_ = bgr; }
    void SetFontHW(int heightPx, int widthPx);
    // Row height in pixels for every row; 0 keeps the platform's height.
    void SetRowHeight(int heightPx);
    void SetHeaderHeight(float factor);
    void SetHeaderFontHW(int heightPx, int widthPx) { header_->SetFontHW(heightPx, widthPx); }
    void SetHeaderTextColor(std::uint32_t bgr) { header_->SetTextColor(bgr); }
    void SetHeaderBKColor(int red, int green, int blue, int step);
    CHeaderCtrlCl& Header() { return *header_; }

    // Appends the title and alignment code to the header and inserts the column.
    void AddColumn(int index, const QString& title, ColumnAlign align, int widthPx);

    // Rows: an index beyond the last row appends. Returns the new row's index.
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool DeleteItem(int row);
    void DeleteAllItems();
    int GetItemCount() const { return rowCount(); }
    int GetFirstSelectedItem() const;
    void SelectItem(int row);
    // The row under a point of the viewport, or -1 below the last row.
    int HitTest(QPoint viewportPoint) const { return rowAt(viewportPoint.y()); }

    // Paints one cell as the owner-drawn list does (used by the list's delegate).
    void DrawCell(QPainter& painter, const QRect& cell, int row, int column, bool selected) const;
    // The part of a cell's text that is drawn.
    static QString DrawnCellText(const QString& text);

  signals:
    void ItemClicked(int row);
    void ItemDoubleClicked(int row);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    CHeaderCtrlCl* header_;
    int platformRowHeight_;
    std::uint32_t backColour_;
    std::uint32_t textColour_ = 0;
    int fontHeight_ = 10;
    int fontWidth_ = 0;
};
