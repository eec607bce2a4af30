/*
 * Paints a scrolling column of media thumbnails and turns mouse, wheel and key input into changes
 * to that column. The column object holds the items, the top row, the chosen row and the row
 * geometry. The cache holds the finished thumbnail images keyed by file, and paintEvent draws from
 * both. Each change that moves or refills the view goes through ViewChanged, which repaints and
 * calls the optional viewChanged_ callback. The callback can then ask MissingThumbs which files
 * still need an image, and hand finished images back through AddThumb. Selecting an item by click
 * posts WM_ITEM_SELECTED to the parent, carrying the index.
 */
#include "browser/BmpFileWnd.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "ui/DrawingHelpers.h"
#include "ui/WindowMessage.h"

namespace {

constexpr int kBadgeSize = 48;
constexpr int kLabelPoints = 8;
constexpr int kChosenPenWidth = 3;
constexpr int kWheelStep = 120;  // one notch of a common mouse wheel
// The fewest letters of a patient's name a label keeps before its file name
// is cut instead.
constexpr int kPatientLetters = 4;

// The archive mark: a small coloured tag with its word in the thumbnail's
// top-left corner (green sent, amber waiting, red failed).
void PaintSendMark(QPainter& painter, const QRect& thumb, SendMark mark) {
    if (mark == SendMark::None) {
        return;
    }
    // The last branch covers Failed and any other mark not named above.
    const std::uint32_t colour = mark == SendMark::Sent        ? 0xE0208020
                                 : mark == SendMark::Waiting   ? 0xE0C08000
                                 : mark == SendMark::NoPatient ? 0xE0606060
                                                               : 0xE0C02020;
    // The tag is a fixed 64 × 18 pixels, 4 pixels in from the thumbnail's corner.
    const QRect tag(thumb.left() + 4, thumb.top() + 4, 64, 18);
    painter.fillRect(tag, ColorFromArgb(colour));
    DrawTextInRect(painter, QString::fromLatin1(SendMarkText(mark)),
                   MakeFont(kFontFamily, kLabelPoints), QRectF(tag), TextAlign::Centre,
                   TextAlign::Centre, ColorFromArgb(0xFFFFFFFF));
}

}  // namespace

// None returns an empty string. PaintSendMark returns before asking for None.
const char* SendMarkText(SendMark mark) {
    switch (mark) {
        case SendMark::Waiting:
            return "waiting";
        case SendMark::Sent:
            return "sent";
        case SendMark::Failed:
            return "failed";
        case SendMark::NoPatient:
            return "no patient";
        case SendMark::None:
            break;
    }
    return "";
}

CBmpFileWnd::CBmpFileWnd(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rectangle with black, so Qt does not need to erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The window takes focus on a click, so the Up and Down keys scroll it after it has been
    // clicked.
    setFocusPolicy(Qt::ClickFocus);
}

// Only repaints. The viewChanged_ callback is not called here, unlike the other item changes.
void CBmpFileWnd::ClearItems() {
    column_.Clear();
    problem_.clear();
    update();
}

void CBmpFileWnd::SetItems(std::vector<MediaFile> files, QString problem) {
    column_.SetItems(std::move(files));
    problem_ = std::move(problem);
    ViewChanged();
}

void CBmpFileWnd::ScrollUp() {
    column_.ScrollUp();
    ViewChanged();
}

void CBmpFileWnd::ScrollDown() {
    column_.ScrollDown();
    ViewChanged();
}

// Returns 1 and tells the parent only when the column accepts the index. Otherwise it returns 0
// and nothing is posted.
int CBmpFileWnd::SelectItem(int index) {
    if (!column_.Select(index)) {
        return 0;
    }
    update();
    PostWindowMessage(parentWidget(), WM_ITEM_SELECTED, 0, index);
    return 1;
}

// Unlike SelectItem, this also scrolls the row into view and posts no message.
void CBmpFileWnd::MarkChosen(int index) {
    column_.Select(index);
    column_.ShowRow(index);
    ViewChanged();
}

void CBmpFileWnd::RemoveItem(int index) {
    // The cache entry is removed only for an index in range. The column still receives every
    // index.
    if (index >= 0 && index < column_.Count()) {
        cache_.Remove(KeyOf(column_.Item(index)));
    }
    column_.Remove(index);
    ViewChanged();
}

void CBmpFileWnd::AddThumb(const ThumbKey& key, QImage thumb) {
    cache_.Insert(key, std::move(thumb));
    update();
}

std::vector<ThumbJob> CBmpFileWnd::MissingThumbs() {
    const std::vector<int> order = column_.LoadOrder();
    // Touching in reverse leaves the first entry of the load order as the last one touched.
    for (auto i = order.rbegin(); i != order.rend(); ++i) {
        cache_.Touch(KeyOf(column_.Item(*i)));
    }
    std::vector<ThumbJob> jobs;
    // The jobs follow the load order and include only files the cache lacks.
    for (const int i : order) {
        const MediaFile& file = column_.Item(i);
        ThumbKey key = KeyOf(file);
        if (!cache_.Contains(key)) {
            jobs.push_back({std::move(key), file.kind});
        }
    }
    return jobs;
}

void CBmpFileWnd::ViewChanged() {
    update();
    if (viewChanged_) {
        viewChanged_();
    }
}

void CBmpFileWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const int top = column_.TopIndex();
    // A negative top row means there is nothing to list, so the problem text is shown instead.
    if (top < 0) {
        // Wrapped at words in the column; a line break in a name adds no line.
        DrawTextInRect(painter, OneLineText(problem_), MakeFont(kFontFamily, kLabelPoints),
                       QRectF(rect().adjusted(8, 8, -8, -8)), TextAlign::Centre, TextAlign::Near,
                       ColorFromArgb(0xFFFFFFFF));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stops at whichever comes first, the visible rows or the end of the list. For example, 7
    // visible rows with the top at item 1095 of 1100 paints 5 rows.
    for (int row = 0; row < column_.VisibleRows() && top + row < column_.Count(); ++row) {
        PaintRow(painter, row, top + row);
    }
}

void CBmpFileWnd::PaintRow(QPainter& painter, int row, int index) {
    const MediaFile& item = column_.Item(index);
    const QRect thumbRect = column_.ThumbRect(row);
    // Frames are drawn inside the column, whose width may cut the thumbnail.
    const QRect frame = thumbRect.intersected(rect());
    const QImage* thumb = cache_.Find(KeyOf(item));
    if (thumb && !thumb->isNull()) {
        painter.drawImage(thumbRect, *thumb);
    } else {
        // Not made yet, or the file cannot be read.
        painter.setPen(QPen(ColorFromArgb(0xFF808080), 1));
        painter.setBrush(ColorFromArgb(0xFF303030));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    if (index == column_.Chosen()) {
        painter.setPen(QPen(ColorFromArgb(0xFF00FF00), kChosenPenWidth));
        painter.setBrush(Qt::NoBrush);
        // The chosen frame is drawn with a 3-pixel pen, inset 1 pixel inside the clipped frame.
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
    }
    const QRect label = column_.LabelRect(row);
    const QFont font = MakeFont(kFontFamily, kLabelPoints);
    DrawTextInRect(painter, Label(item, font, label.width()), font, QRectF(label),
                   TextAlign::Centre, TextAlign::Centre, ColorFromArgb(0xFFFFFFFF));
    if (item.kind == MediaKind::Video && badge_ && !badge_->isNull()) {
        // Over the middle of the thumbnail.
        painter.drawImage(QRect(thumbRect.left() + thumbRect.width() / 2 - kBadgeSize / 2,
                                thumbRect.top() + thumbRect.height() / 2 - kBadgeSize / 2,
                                kBadgeSize, kBadgeSize),
                          *badge_);
    }
    if (sendStatus_) {
        PaintSendMark(painter, thumbRect, sendStatus_(item.path).mark);
    }
}

QString CBmpFileWnd::Label(const MediaFile& item, const QFont& font, int width) const {
    const QFontMetricsF metrics(font);
    // A line break in a name adds no line.
    const QString file = OneLineText(FileNameLabel(item.path));
    if (!patientInLabels_) {
        return metrics.elidedText(file, Qt::ElideRight, width);
    }
    // The patient part is built from the path before the last '/'. A path with no slash gives an
    // empty patient part.
    const auto slash = item.path.rfind('/');
    const QString patient = OneLineText(
        FileNameLabel(slash == std::string::npos ? std::string() : item.path.substr(0, slash)));
    const QString after = QStringLiteral(" · ") + file;
    const qreal room = width - metrics.horizontalAdvance(after);
    const QString shortened = metrics.elidedText(patient, Qt::ElideRight, room);
    // Keep the patient's first letters at least; otherwise cut the whole label.
    if (shortened.size() >= std::min<qsizetype>(patient.size(), kPatientLetters + 1)) {
        return shortened + after;
    }
    return metrics.elidedText(patient + after, Qt::ElideRight, width);
}

void CBmpFileWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int index = column_.HitTest(event->position().toPoint());
        if (index >= 0) {
            SelectItem(index);
        }
    }
    QWidget::mousePressEvent(event);
}

void CBmpFileWnd::wheelEvent(QWheelEvent* event) {
    // The angle delta is accumulated, so smaller steps from fine-grained wheels add up. For
    // example, three deltas of 40 scroll one row and leave 0. A positive delta scrolls up.
    wheelRemainder_ += event->angleDelta().y();
    while (wheelRemainder_ >= kWheelStep) {
        wheelRemainder_ -= kWheelStep;
        column_.ScrollUp();
    }
    while (wheelRemainder_ <= -kWheelStep) {
        wheelRemainder_ += kWheelStep;
        column_.ScrollDown();
    }
    // Called even when the remainder was too small to scroll.
    ViewChanged();
    event->accept();
}

void CBmpFileWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        ScrollUp();
    } else if (event->key() == Qt::Key_Down) {
        ScrollDown();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CBmpFileWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The column gets the new size before ViewChanged, so the repaint and the callback see the new
    // row count.
    column_.SetClientSize(size());
    ViewChanged();
}
