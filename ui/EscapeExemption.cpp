/*
 * Marks widgets with a dynamic property and answers, for an event receiver, whether that mark sits
 * on the receiver, on a parent within its window, or on the focus widget of the top-level widget
 * whose native window received the event.
 */
#include "ui/EscapeExemption.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {

constexpr char kProperty[] = "orvexEscapeCancels";

bool OptedIn(const QWidget* widget) {
    // The window widget itself is checked, then the climb stops, so a mark on another window never
    // counts.
    for (; widget != nullptr; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (widget->property(kProperty).toBool()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void LetEscapeCancel(QWidget* widget) {
    widget->setProperty(kProperty, true);
}

bool EscapeCancels(const QObject* receiver) {
    if (const auto* widget = qobject_cast<const QWidget*>(receiver)) {
        return OptedIn(widget);
    }
    if (receiver != nullptr && receiver->isWindowType()) {
        for (const QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->windowHandle() == receiver) {
                const QWidget* focus = topLevel->focusWidget();
                return OptedIn(focus != nullptr ? focus : topLevel);
            }
        }
    }
    return false;
}
