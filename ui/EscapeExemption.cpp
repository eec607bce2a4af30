#include "ui/EscapeExemption.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {

constexpr char kProperty[] = "orvexEscapeCancels";

bool OptedIn(const QWidget* window) {
    return window != nullptr && window->property(kProperty).toBool();
}

}  // namespace

void LetEscapeCancel(QWidget* dialog) {
    dialog->setProperty(kProperty, true);
}

bool EscapeCancels(const QObject* receiver) {
    if (const auto* widget = qobject_cast<const QWidget*>(receiver)) {
        return OptedIn(widget->window());
    }
    if (receiver != nullptr && receiver->isWindowType()) {
        for (const QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->windowHandle() == receiver) {
                return OptedIn(topLevel);
            }
        }
    }
    return false;
}
