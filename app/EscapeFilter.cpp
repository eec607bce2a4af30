/*
 * Swallows Escape's press, release and shortcut override for every object not exempted, and posts
 * WM_ESCAPE_KEY to the main window once per press; other events go to the default filter.
 */
#include "app/EscapeFilter.h"

#include <QKeyEvent>

#include "ui/EscapeExemption.h"
#include "ui/WindowMessage.h"

EscapeFilter::EscapeFilter(QObject* mainWindow, QObject* parent)
    : QObject(parent), mainWindow_(mainWindow) {}

bool EscapeFilter::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease ||
        type == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !EscapeCancels(watched)) {
            if (type == QEvent::KeyPress) {
                PostWindowMessage(mainWindow_, WM_ESCAPE_KEY);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
