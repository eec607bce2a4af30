#pragma once
// Application-wide filter: the Escape key never reaches a window or dialog, so
// nothing can be closed or cancelled with it. Each press is reported to the
// main window as WM_ESCAPE_KEY, on which no window acts. The modal choosers
// that opted out (ui/EscapeExemption.h) get the key and cancel with it.

#include <QObject>
#include <QPointer>

class EscapeFilter : public QObject {
  public:
    explicit EscapeFilter(QObject* mainWindow, QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QObject> mainWindow_;
};
