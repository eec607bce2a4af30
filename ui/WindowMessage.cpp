#include "ui/WindowMessage.h"

#include <QCoreApplication>

WindowMessage::WindowMessage(int message, std::intptr_t wParam, std::intptr_t lParam)
    : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam) {}

QEvent::Type WindowMessage::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostWindowMessage(QObject* receiver, int message, std::intptr_t wParam, std::intptr_t lParam) {
    if (receiver != nullptr) {
        QCoreApplication::postEvent(receiver, new WindowMessage(message, wParam, lParam));
    }
}

bool SendWindowMessage(QObject* receiver, int message, std::intptr_t wParam, std::intptr_t lParam) {
    if (receiver == nullptr) {
        return false;
    }
    WindowMessage event(message, wParam, lParam);
    return QCoreApplication::sendEvent(receiver, &event);
}
