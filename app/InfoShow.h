#pragma once
// The date/time display of the home screen: a small borderless child window that
// shows the local date above the local time, refreshed once a second while its
// clock runs.

#include <QBasicTimer>
#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <ctime>

#include "ui/DrawingHelpers.h"

// The two lines shown for `now`: local date "%Y/%m/%d" and local time "%H:%M:%S".
std::array<QString, 2> FormatClockLines(std::time_t now);

class CInfoShow : public QWidget {
  public:
    explicit CInfoShow(QWidget* parent);

    void SetColours(QColor text, QColor background);
    void SetFontSize(int points);

    // Places the window at the top right of `client`, shows it and starts the clock.
    void ShowWithClock(const QRect& client);
    // Stops the clock (when running) and hides the window.
    void HideClock();

    bool ClockRunning() const { return clock_.isActive(); }
    const QString& Line(int i) const { return lines_[static_cast<std::size_t>(i)]; }

  protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int kClockIntervalMs = 1000;

    std::array<QString, 2> lines_;  // date, time; kept while hidden
    QString fontFace_ = kFontFamily;
    int fontSize_ = 10;
    QColor textColour_{0xFF, 0xFF, 0xFF};
    QColor background_{0, 0, 0};
    QBasicTimer clock_;  // timer 123
};
