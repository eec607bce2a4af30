/*
 * Wraps a table widget as a single-selection list with its own header, sending every cell through
 * DrawCell by way of a delegate. The header holds the column titles and alignment codes, which
 * DrawCell reads back to place each cell's text; AddColumn feeds both the header and the table.
 * Row, text and selection calls check or clamp their ranges, and left-button releases and double
 * clicks become signals after the table's own handling.
 */
#include "ui/MyListCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/DrawingHelpers.h"

namespace {

// Hands every cell to the list's own drawing; no focus rectangle, no editor.
class OwnerDrawDelegate : public QStyledItemDelegate {
  public:
    explicit OwnerDrawDelegate(CMyListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Only the selection state is passed on; focus, hover and other option state have no
        // effect on the drawing.
        list_->DrawCell(*painter, option.rect, index.row(), index.column(),
                        option.state.testFlag(QStyle::State_Selected));
    }

  private:
    CMyListCtrl* list_;
};

Qt::Alignment CellAlignment(QChar code) {
    if (code == QLatin1Char('0')) {
        return Qt::AlignLeft;
    }
    if (code == QLatin1Char('2')) {
        return Qt::AlignRight;
    }
    return Qt::AlignHCenter;  // '1', any other code and a column without one
}

}  // namespace

CMyListCtrl::CMyListCtrl(QWidget* parent) : QTableWidget(parent), header_(new CHeaderCtrlCl(this)) {
    setHorizontalHeader(header_);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Read before any SetRowHeight call so that a height of 0 or less can restore it later.
    platformRowHeight_ = verticalHeader()->defaultSectionSize();
    backColour_ = [this] {
        const QColor base = palette().color(QPalette::Base);
        // Packs the palette's base colour as 0x00BBGGRR, red in the low byte, matching SetBkColor.
        return static_cast<std::uint32_t>(base.red()) |
               (static_cast<std::uint32_t>(base.green()) << 8) |
               (static_cast<std::uint32_t>(base.blue()) << 16);
    }();
    setItemDelegate(new OwnerDrawDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

void CMyListCtrl::SetBkColor(std::uint32_t bgr) {
    backColour_ = bgr;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ColorFromBgr(bgr));
    setPalette(colours);
}

void CMyListCtrl::SetFontHW(int heightPx, int widthPx) {
    fontHeight_ = heightPx;
    fontWidth_ = widthPx;
    viewport()->update();
}

void CMyListCtrl::SetRowHeight(int heightPx) {
    const int height = heightPx > 0 ? heightPx : platformRowHeight_;
    // Lowered to 1 so a row height under the header's own minimum is not raised to it.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

void CMyListCtrl::SetHeaderHeight(float factor) {
    header_->SetHeightFactor(factor);
    updateGeometries();
}

void CMyListCtrl::SetHeaderBKColor(int red, int green, int blue, int step) {
    header_->SetStartColor(red, green, blue, step);
}

void CMyListCtrl::AddColumn(int index, const QString& title, ColumnAlign align, int widthPx) {
    static constexpr char kCodes[] = {'0', '1', '2'};
    // The alignment's value indexes the three codes, so it has to be 0, 1 or 2.
    header_->AddTitle(title, QLatin1Char(kCodes[static_cast<int>(align)]));
    index = std::clamp(index, 0, columnCount());
    insertColumn(index);
    setColumnWidth(index, widthPx);
}

int CMyListCtrl::InsertItem(int row, const QString& text) {
    // Clamped to the valid range; the returned row is where the item went, so row 99 in a list of
    // 3 returns 3 and row -1 returns 0.
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(text));
    return row;
}

bool CMyListCtrl::SetItemText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return false;
    }
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setText(text);
    } else {
        setItem(row, column, new QTableWidgetItem(text));
    }
    return true;
}

QString CMyListCtrl::GetItemText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    // Out-of-range positions and cells never given text both yield an empty string.
    return cell != nullptr ? cell->text() : QString();
}

bool CMyListCtrl::DeleteItem(int row) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    removeRow(row);
    return true;
}

void CMyListCtrl::DeleteAllItems() {
    setRowCount(0);
}

int CMyListCtrl::GetFirstSelectedItem() const {
    int first = -1;
    // The lowest selected row is searched for rather than taking the first entry; -1 when nothing
    // is selected.
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first) {
            first = index.row();
        }
    }
    return first;
}

void CMyListCtrl::SelectItem(int row) {
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    selectRow(row);
}

QString CMyListCtrl::DrawnCellText(const QString& text) {
    if (text.size() <= kMaxCellChars) {
        return text;
    }
    // Never split a surrogate pair at the cut.
    const int cut = text[kMaxCellChars - 1].isHighSurrogate() ? kMaxCellChars - 1 : kMaxCellChars;
    return text.left(cut);
}

void CMyListCtrl::DrawCell(QPainter& painter, const QRect& cell, int row, int column,
                           bool selected) const {
    QRect fill = cell;
    if (column == 0) {
        // The first column's fill reaches two pixels further left than its cell.
        fill.setLeft(fill.left() - 2);
    }
    // A selected row uses the active highlight colour even while the list lacks focus.
    painter.fillRect(fill, selected ? palette().color(QPalette::Active, QPalette::Highlight)
                                    : ColorFromBgr(backColour_));

    // The text stands 15 pixels in and is lowered by half the difference between
    // the row and a line of the interface font, not of the cell font.
    const int lineHeight = QFontMetrics(QApplication::font()).height();
    // A row 30 high with a 16-pixel interface line puts the text 7 pixels down and 15 in.
    const QRect textRect = cell.translated(15, (cell.height() - lineHeight) / 2);
    painter.save();
    // Clipped to where the shifted rectangle still overlaps the fill, so text never paints into
    // the next cell.
    painter.setClipRect(textRect.intersected(fill));
    painter.setFont(MakePixelFont(kFontFamily, fontHeight_, fontWidth_, false));
    painter.setPen(ColorFromBgr(textColour_));
    painter.drawText(textRect,
                     static_cast<int>(CellAlignment(header_->AlignmentCode(column)) | Qt::AlignTop),
                     DrawnCellText(GetItemText(row, column)));
    painter.restore();
}

void CMyListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // The table's handling runs first, so the selection already reflects the click when the signal
    // goes out.
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit ItemClicked(HitTest(event->position().toPoint()));
    }
}

void CMyListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit ItemDoubleClicked(HitTest(event->position().toPoint()));
    }
}
