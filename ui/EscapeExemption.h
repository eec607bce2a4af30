#pragma once
// Windows and boxes that take Escape. The application's Escape filter keeps
// the key from every other window; a modal chooser opts out here and cancels
// with it, a search box opts out and clears with it, the key sheet opts out
// and closes with it. The filter asks before it swallows a key.

class QObject;
class QWidget;

// Lets Escape reach `widget` and its children.
void LetEscapeCancel(QWidget* widget);

// Whether an event for `receiver` belongs to a widget that opted out: the
// widget or one of its parents in its window, or a native window whose focus
// widget did (key events reach the native window before the focus widget).
bool EscapeCancels(const QObject* receiver);
