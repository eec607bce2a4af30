#pragma once
// Mouse input for widget tests, event by event as the window system delivers it.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Press, release, double click, release at `at` in the widget: what the window
// system delivers for two quick clicks.
inline void DoubleClick(QWidget& widget, QPointF at) {
    const QPointF global = widget.mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
}

inline void DoubleClick(QWidget& widget) {
    DoubleClick(widget, QPointF(widget.width() / 2.0, widget.height() / 2.0));
}
