/*
 * Paints a horizontal list header itself: each visible section gets a vertical shade of one-pixel
 * rows darkening from a start colour, then its title in a pixel-sized font. Titles and alignment
 * codes sit in parallel lists indexed by column, filled by AddTitle in call order, and the list
 * control reads the codes back through AlignmentCode. The setters only store values and ask for a
 * repaint or new geometry; the height factor takes effect through sizeHint.
 */
#include "ui/HeaderCtrlCl.h"

#include <QPainter>
#include <algorithm>

#include "ui/DrawingHelpers.h"

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setStretchLastSection(false);
}

void CHeaderCtrlCl::AddTitle(const QString& title, QChar alignmentCode) {
    titles_.append(title);
    alignmentCodes_.append(alignmentCode);
    viewport()->update();
}

QChar CHeaderCtrlCl::AlignmentCode(int column) const {
    // An out-of-range column gives a null QChar, which matches no code, so both readers shown here
    // centre it.
    return (column >= 0 && column < alignmentCodes_.size()) ? alignmentCodes_[column] : QChar();
}

void CHeaderCtrlCl::SetHeightFactor(float factor) {
    heightFactor_ = factor;
    updateGeometry();
}

void CHeaderCtrlCl::SetFontHW(int heightPx, int widthPx) {
    fontHeight_ = heightPx;
    fontWidth_ = widthPx;
    viewport()->update();
}

void CHeaderCtrlCl::SetStartColor(int red, int green, int blue, int step) {
    startRed_ = red;
    startGreen_ = green;
    startBlue_ = blue;
    shadeStep_ = step;
    viewport()->update();
}

int CHeaderCtrlCl::NaturalHeight() const {
    return QHeaderView::sizeHint().height();
}

QSize CHeaderCtrlCl::sizeHint() const {
    QSize hint = QHeaderView::sizeHint();
    // Truncated toward zero: a natural height of 21 with factor 1.5 gives 31.
    hint.setHeight(static_cast<int>(static_cast<float>(hint.height()) * heightFactor_));
    return hint;
}

void CHeaderCtrlCl::Shade(QPainter& painter, int left, int right, int top, int bottom) const {
    // One-pixel rows from top to bottom, both included, each darker by the step.
    int red = startRed_;
    int green = startGreen_;
    int blue = startBlue_;
    // With the defaults the rows run (171,199,235), (163,191,227), (155,183,219) and so on; each
    // channel stops at 0 instead of going negative.
    for (int y = top; y <= bottom; ++y) {
        painter.fillRect(QRect(left, y, right - left, 1), QColor(red, green, blue));
        red = std::max(0, red - shadeStep_);
        green = std::max(0, green - shadeStep_);
        blue = std::max(0, blue - shadeStep_);
    }
}

void CHeaderCtrlCl::DrawTitle(QPainter& painter, int column, const QRect& item) const {
    if (column >= titles_.size() || titles_[column].isEmpty()) {
        return;
    }
    const QFont font = MakePixelFont(kFontFamily, fontHeight_, fontWidth_, false);
    const int lineHeight = QFontMetrics(font).height();
    // Lowered by half the spare height: an item 30 high with a 16-pixel line starts the text 7
    // pixels down.
    QRect textRect = item.translated(0, (item.height() - lineHeight) / 2);
    // Titles are centred for left and centred columns alike; right-aligned
    // titles keep 5 pixels from the right edge.
    Qt::Alignment align = Qt::AlignHCenter;
    if (AlignmentCode(column) == QLatin1Char('2')) {
        align = Qt::AlignRight;
        textRect.setRight(textRect.right() - 5);
    }
    painter.save();
    painter.setClipRect(item);
    painter.setFont(font);
    painter.setPen(ColorFromBgr(textColour_));
    painter.drawText(textRect, static_cast<int>(align | Qt::AlignTop | Qt::TextSingleLine),
                     titles_[column]);
    painter.restore();
}

void CHeaderCtrlCl::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int headerHeight = viewport()->height();
    // The button colour stays visible only where no shade covers it, such as the one-pixel column
    // left of each section's shade.
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Button));

    // Item rectangles follow the platform's convention: right and bottom exclusive.
    int lastRight = -1;
    for (int column = 0; column < count(); ++column) {
        if (isSectionHidden(column)) {
            continue;
        }
        const QRect item(sectionViewportPosition(column), 0, sectionSize(column), headerHeight);
        const int right = item.x() + item.width();
        Shade(painter, item.x() + 1, right, item.y(), item.y() + item.height());
        DrawTitle(painter, column, item);
        lastRight = std::max(lastRight, right);
    }
    if (lastRight >= 0 && lastRight + 1 < viewport()->width()) {
        // The space right of the last visible section is shaded too, so the header's empty tail
        // matches the columns.
        Shade(painter, lastRight + 1, viewport()->width(), 0, headerHeight);
    }
}
