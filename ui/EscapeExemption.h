#pragma once
// Modal choosers that take Escape as cancel. The application's Escape filter
// keeps the key from every other window; a dialog opts out here, and the
// filter asks before it swallows a key.

class QObject;
class QWidget;

// Lets Escape reach `dialog` and its children, where it cancels the dialog.
void LetEscapeCancel(QWidget* dialog);

// Whether an event for `receiver` belongs to a dialog that opted out: a widget
// inside it, or its native window (key events reach the native window before
// the focus widget).
bool EscapeCancels(const QObject* receiver);
