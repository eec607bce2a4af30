/*
 * Lists the keys each page answers as rows of text in the chosen language, and shows them on a
 * sheet that covers the main window. PageKeys builds the rows. Open stores them with the title and
 * hint, remembers which widget had focus and takes focus itself. The sheet then swallows shortcuts
 * and closes on the next real key or click, giving focus back. Painting sizes a white panel to its
 * widest text and centres it over the darkened window.
 */
#include "app/KeySheet.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "settings/LangText.h"
#include "ui/DrawingHelpers.h"
#include "ui/EscapeExemption.h"
#include "ui/Pages.h"

namespace {

// Text numbers for GetLangText, as are the numbers paired with each key in KeysOf.
constexpr int kTitleText = 400;
constexpr int kHintText = 401;
constexpr int kShowKeysText = 402;
constexpr int kPedalText = 415;
constexpr int kTitlePoints = 20;
constexpr int kRowPoints = 14;
constexpr int kPadding = 32;
constexpr int kColumnGap = 32;
constexpr int kRowHeight = 34;
const QColor kGreen = ColorFromArgb(0xFF8EC31F);

struct KeyText {
    const char* keys;
    int action;
};

// The keys each page answers, in the order a user reaches for them.
std::vector<KeyText> KeysOf(int page) {
    switch (page) {
        case PageHome:
            return {{"\u2190 \u2192", 403}, {"Enter", 404}, {"1 \u2013 4", 405}};
        case PagePreview:
            return {{"Space", 413}, {"R", 414}, {"W", 300}, {"C", 410}, {"E", 411}, {"D", 412}};
        case PagePlayback:
            return {
                {"Space", 420}, {"\u2190 \u2192", 421}, {"Home  End", 422}, {"\u2191 \u2193", 423}};
        case PageDrawing:
            return {{"T", 430}, {"Ctrl+Z", 323}};
        default:
            // Pages without keys here still get the F1 row from PageKeys.
            return {};
    }
}

}  // namespace

std::vector<KeyRow> PageKeys(int page, int language, const KeyNames& pedals) {
    std::vector<KeyRow> rows;
    for (const KeyText& key : KeysOf(page)) {
        rows.push_back({QString::fromUtf8(key.keys), GetLangText(language, key.action)});
    }
    if (page == PagePreview) {
        const QString pedal = QStringLiteral(" (") + GetLangText(language, kPedalText) + ')';
        // Pedal rows reuse the picture and record texts with the pedal word in brackets. They
        // appear only on the live page, and only for a key name the settings give.
        for (const auto& [names, action] :
             {std::pair{&pedals.picture, 413}, std::pair{&pedals.record, 414}}) {
            if (!names->empty()) {
                rows.push_back(
                    {QString::fromStdString(*names), GetLangText(language, action) + pedal});
            }
        }
    }
    rows.push_back({QStringLiteral("F1  ?"), GetLangText(language, kShowKeysText)});
    return rows;
}

KeySheet::KeySheet(QWidget* parent) : QWidget(parent) {
    // Escape reaches the sheet, which it closes; the program keeps it from
    // every other window.
    LetEscapeCancel(this);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void KeySheet::Open(std::vector<KeyRow> rows, int language) {
    rows_ = std::move(rows);
    title_ = GetLangText(language, kTitleText);
    hint_ = GetLangText(language, kHintText);
    // Focus is remembered before the sheet takes it, so Close can give it back.
    returnFocus_ = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void KeySheet::Close() {
    hide();
    // Back where it was, or to the window, whose page keys then work again.
    QWidget* back =
        returnFocus_ && returnFocus_->isVisible() ? returnFocus_.data() : parentWidget();
    back->setFocus(Qt::OtherFocusReason);
}

bool KeySheet::event(QEvent* event) {
    // Every key is ours while the sheet is open: no page command runs.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key to the sheet as a key press instead of
        // triggering a shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void KeySheet::keyPressEvent(QKeyEvent* event) {
    // A bare modifier is half a key: the whole one closes.
    const int key = event->key();
    if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt &&
        key != Qt::Key_Meta) {
        Close();
    }
}

void KeySheet::mousePressEvent(QMouseEvent*) {
    Close();
}

void KeySheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 160));
    const QFont titleFont = MakeFont(kFontFamily, kTitlePoints);
    QFont keyFont = MakeFont(kFontFamily, kRowPoints);
    keyFont.setBold(true);
    const QFont rowFont = MakeFont(kFontFamily, kRowPoints);
    int keysWidth = 0;
    int actionsWidth = QFontMetrics(titleFont).horizontalAdvance(title_);
    for (const KeyRow& row : rows_) {
        keysWidth = std::max(keysWidth, QFontMetrics(keyFont).horizontalAdvance(row.keys));
        actionsWidth = std::max(actionsWidth, QFontMetrics(rowFont).horizontalAdvance(row.action));
    }
    const int hintWidth = QFontMetrics(rowFont).horizontalAdvance(hint_);
    // The action column starts as wide as the title, so the title always fits. The panel is capped
    // at 20 px less than the sheet's width.
    const int width =
        std::min(rect().width() - 20,
                 std::max(keysWidth + kColumnGap + actionsWidth, hintWidth) + 2 * kPadding);
    // The three rows beyond the list hold the title, the half row after it, the half row before
    // the hint, and the hint. Four rows give 64 + 34 × 7 = 302 px.
    const int height = kPadding * 2 + kRowHeight * (static_cast<int>(rows_.size()) + 3);
    const QRect panel((rect().width() - width) / 2, (rect().height() - height) / 2, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(panel, 12, 12);

    QRect line(panel.left() + kPadding, panel.top() + kPadding, panel.width() - 2 * kPadding,
               kRowHeight);
    painter.setFont(titleFont);
    painter.setPen(kGreen);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title_);
    line.translate(0, kRowHeight * 3 / 2);
    for (const KeyRow& row : rows_) {
        painter.setFont(keyFont);
        painter.setPen(Qt::black);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, row.keys);
        painter.setFont(rowFont);
        // Actions start at the same x on every row, after the widest key label and the gap.
        painter.drawText(line.adjusted(keysWidth + kColumnGap, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, row.action);
        line.translate(0, kRowHeight);
    }
    line.translate(0, kRowHeight / 2);
    painter.setFont(rowFont);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, hint_);
}
