#pragma once
// Composes one repaint of the live window: the live picture (and the newest stored
// picture in the dual layouts) on black, "No signal" when the camera is gone,
// the page's message when there is no picture, the notice badge or the name
// of a file just saved, the date, the time and the patient line, and the
// recording sign in the top-right corner.

#include <QImage>
#include <QRect>
#include <QString>
#include <ctime>

#include "live/NoticeBoard.h"

class QPainter;

struct LiveScene {
    QImage live;
    QImage stored;
    int screenRatio = 0;
    int dualScreen = 0;
    NoticeView notice;
    bool noSignal = false;  // the live picture is dimmed under "No signal"
    QString message;        // shown in the middle of a page without a picture
    QString patient;
    std::time_t now = 0;
    int recordingSeconds = -1;  // how long a recording has run; -1 when none runs
};

void PaintLiveScene(QPainter& painter, const QRect& client, const LiveScene& scene);

// The notice badge, white at half opacity: 200 × 60 with the text or the red
// dot, or as wide as a saved file's name needs.
QImage RenderNoticeBadge(const NoticeView& notice);
