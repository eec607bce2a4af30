#include "ui/WindowMessage.h"

#include <QCoreApplication>

#if defined(__SANITIZE_THREAD__)
#define ORVEX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVEX_TSAN 1
#endif
#endif
#ifdef ORVEX_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Qt hands a posted event to the receiving thread through its own locks, which
// ThreadSanitizer cannot see (Qt is not instrumented): posting releases the
// event and reading it acquires it. Nothing in other builds.
void Release(QEvent* event) {
#ifdef ORVEX_TSAN
    __tsan_release(event);
#else
    (void)event;
#endif
}

void Acquire(const QEvent* event) {
#ifdef ORVEX_TSAN
    __tsan_acquire(const_cast<QEvent*>(event));
#else
    (void)event;
#endif
}

}  // namespace

WindowMessage::WindowMessage(int message, std::intptr_t wParam, std::intptr_t lParam)
    : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam) {}

QEvent::Type WindowMessage::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

const WindowMessage* WindowMessage::Of(const QEvent* event) {
    Acquire(event);
    return event->type() == eventType() ? static_cast<const WindowMessage*>(event) : nullptr;
}

void PostWindowMessage(QObject* receiver, int message, std::intptr_t wParam, std::intptr_t lParam) {
    if (receiver != nullptr) {
        auto* event = new WindowMessage(message, wParam, lParam);
        Release(event);
        QCoreApplication::postEvent(receiver, event);
    }
}

bool SendWindowMessage(QObject* receiver, int message, std::intptr_t wParam, std::intptr_t lParam) {
    if (receiver == nullptr) {
        return false;
    }
    WindowMessage event(message, wParam, lParam);
    return QCoreApplication::sendEvent(receiver, &event);
}
