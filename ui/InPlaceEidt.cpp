/*
 * Edits one value over a parent window: the constructor places, fills and focuses the field and
 * sets the starting selection from the key or click that began editing. Keys that end editing
 * store their code and hand the keyboard to the parent; that focus loss, or EndWithKey itself,
 * calls Report, which runs once, copies the text and inner size, sends WM_INPLACE_DONE to the
 * owner and schedules deletion. GrowToText widens the field as text changes.
 */
#include "ui/InPlaceEidt.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/WindowMessage.h"

namespace {

constexpr int kBorder = 1;  // the thin border; the client area lies inside it

enum Key : int {
    kLeftButton = 1,
    kBackspace = 8,
    kTab = 9,
    kEnter = 13,
    kEscape = 27,
    kSpace = 32,
    kPageUp = 0x21,
    kPageDown = 0x22,
    kLeft = 0x25,
    kUp = 0x26,
    kRight = 0x27,
    kDown = 0x28,
};

// The platform's code for the navigation keys that may end editing, or 0.
int NavigationCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_PageUp:
            return kPageUp;
        case Qt::Key_PageDown:
            return kPageDown;
        case Qt::Key_Left:
            return kLeft;
        case Qt::Key_Up:
            return kUp;
        case Qt::Key_Right:
            return kRight;
        case Qt::Key_Down:
            return kDown;
        default:
            return 0;
    }
}

}  // namespace

CInPlaceEidt::CInPlaceEidt(QWidget* parent, const QRect& rect, int, int, const QString& text,
                           int firstChar)
    : QLineEdit(parent),
      text_(text),
      exitOnArrows_(firstChar != kLeftButton),
      rect_(rect),
      owner_(parent) {
    if (parent == nullptr) {
        // Nothing to edit over: show nothing, report nothing.
        deleteLater();
        return;
    }
    setFrame(false);
    setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    setGeometry(rect_);
    setFont(parent->font());
    setText(text_);
    show();
    setFocus(Qt::OtherFocusReason);

    // A click or Enter puts the cursor after the text; Backspace does the same and then deletes
    // the last character.
    switch (firstChar) {
        case kLeftButton:
        case kEnter:
            end(false);
            break;
        case kBackspace:
            end(false);
            backspace();
            GrowToText();
            break;
        default:
            selectAll();
            // Tab and any code from Space up to Down, both included, are not typed, and neither is
            // a code beyond one UTF-16 unit.
            if (firstChar != kTab && !(firstChar >= kSpace && firstChar <= kDown) &&
                firstChar > 0 && firstChar <= 0xFFFF && QChar(firstChar).isPrint()) {
                // Any other printable first character is typed into the field.
                insert(QString(QChar(firstChar)));
                GrowToText();
            }
            break;
    }
}

bool CInPlaceEidt::event(QEvent* event) {
    // Take Tab before the focus chain does, so it ends editing inside dialogs too.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Backtab is reported as Tab as well; the event is consumed so focus does not move on its
        // own.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            EndWithKey(kTab);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CInPlaceEidt::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers().testFlag(Qt::AltModifier)) {
        event->accept();  // system characters are dropped
        return;
    }
    if (const int code = NavigationCode(event->key()); code != 0) {
        if (exitOnArrows_ || event->modifiers().testFlag(Qt::ControlModifier)) {
            EndWithKey(code);
        } else {
            QLineEdit::keyPressEvent(event);
        }
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EndWithKey(kEnter);
            return;
        case Qt::Key_Escape:
            // The original text goes back into the field first, because Report copies whatever the
            // field holds.
            setText(text_);
            EndWithKey(kEscape);
            return;
        default:
            break;
    }
    const QString before = QLineEdit::text();
    QLineEdit::keyPressEvent(event);
    if (QLineEdit::text() != before) {
        GrowToText();
    }
}

void CInPlaceEidt::EndWithKey(int key) {
    // Stored before focus moves, since moving focus can call focusOutEvent, which reports while
    // the owner already reads LastKey.
    lastKey_ = key;
    if (QWidget* parent = parentWidget()) {
        parent->setFocus(Qt::OtherFocusReason);
    }
    // A parent that cannot take the keyboard still ends editing here.
    Report();
}

void CInPlaceEidt::GrowToText() {
    // Two trailing spaces keep a margin. A rect 100 wide at left 20 needing 140, under a parent
    // 300 wide, gets right 159 and width 140.
    const int wanted = fontMetrics().horizontalAdvance(QLineEdit::text() + QStringLiteral("  "));
    if (wanted <= rect_.width()) {
        return;
    }
    const int parentWidth = parentWidget() != nullptr ? parentWidget()->width() : rect_.right();
    rect_.setRight(std::min(rect_.left() + wanted, parentWidth) - 1);
    setGeometry(rect_);
}

void CInPlaceEidt::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Report();
}

void CInPlaceEidt::Report() {
    // Both EndWithKey and focusOutEvent arrive here, often one inside the other; the flag keeps
    // the message to one.
    if (reported_) {
        return;
    }
    reported_ = true;
    text_ = QLineEdit::text();
    const QRect client = contentsRect();
    // The reported size is the area inside the one-pixel border: a 100 x 20 field reports 98 x 18.
    rect_.setWidth(client.width());
    rect_.setHeight(client.height());
    SendWindowMessage(owner_, WM_INPLACE_DONE, reinterpret_cast<std::intptr_t>(this), 0);
    hide();
    // Deletion waits for the event loop, so the box still exists while the current event finishes.
    deleteLater();
}

void CInPlaceEidt::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
