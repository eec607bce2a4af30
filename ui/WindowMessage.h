#pragma once
// The program's private window messages: one event type that carries a message
// number and two parameters, posted (queued) or sent (handled at once).

#include <QEvent>
#include <cstdint>

class QObject;

// Message numbers by name. The first private number is 1024.
enum WindowMessageId : int {
    WM_ESCAPE_KEY = 1124,         // posted by the application filter; no window acts on it
    WM_SHOW_PAGE = 1128,          // to the main window: end the splash or switch page
    WM_SPLASH_FIRST_TICK = 1129,  // posted once at the first splash tick; no effect
    WM_ITEM_SELECTED = 1625,      // thumbnail window to its parent: open an item
    WM_PEN_PICKED = 1725,         // pen picker to the drawing panel
    WM_CAMERA_BUTTON = 1925,      // controller link to the control panel
    WM_INPLACE_DONE = 2125,       // in-place edit to its owner
    WM_REFRESH_THUMB = 2625,      // drawing panel to the media browser
    WM_REFRESH_CAPTIONS = 3025,   // main window to the control panel
    WM_STOP_CONTROLLER = 3026,    // main window to the control panel while closing
    WM_ARCHIVE_CHANGED = 3125,    // send worker to the main window: a file's archive mark changed
    WM_WORKLIST_DONE = 3126,      // worklist query to the main window: its answer can be taken
};

class WindowMessage : public QEvent {
  public:
    WindowMessage(int message, std::intptr_t wParam, std::intptr_t lParam);

    // The window message an event is, or null. Receivers read posted messages
    // only through this, so a message posted from another thread is seen whole
    // by ThreadSanitizer too.
    static const WindowMessage* Of(const QEvent* event);

    int message() const { return message_; }
    std::intptr_t wParam() const { return wParam_; }
    std::intptr_t lParam() const { return lParam_; }

  private:
    static QEvent::Type eventType();

    int message_;
    std::intptr_t wParam_;
    std::intptr_t lParam_;
};

// Queues the message for the receiver's thread; safe from any thread.
void PostWindowMessage(QObject* receiver, int message, std::intptr_t wParam = 0,
                       std::intptr_t lParam = 0);
// Delivers the message at once on the calling (interface) thread.
bool SendWindowMessage(QObject* receiver, int message, std::intptr_t wParam = 0,
                       std::intptr_t lParam = 0);
