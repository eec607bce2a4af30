#pragma once
// The small REC sign with the recording's time that every page but the live
// page shows while a recording goes on (it goes on when the live page is
// left). It follows the recording by itself, a few times a second.

#include <QBasicTimer>
#include <QPoint>
#include <QWidget>
#include <functional>

class RecordingBadge : public QWidget {
  public:
    // `seconds` tells how long the running recording has run, -1 when none runs.
    RecordingBadge(std::function<int()> seconds, QWidget* parent);

    // Shows the sign with its top-right corner at `topRight` whenever a
    // recording runs, until Stop.
    void Follow(QPoint topRight);
    // Hidden for good (the live page shows its own sign, and closing).
    void Stop();
    int ShownSeconds() const { return shown_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    void Refresh();

    std::function<int()> seconds_;
    QPoint topRight_;
    QBasicTimer poll_;
    int shown_ = -1;
};
