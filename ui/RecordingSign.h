#pragma once
// How a running recording shows: a red dot, "REC" and the time it has run, on
// a dark plate so it reads over any picture. The live window paints it over
// its picture (never into the picture it records or saves), and every other
// page a smaller one. Also the clock texts of recordings and playback.

#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// Seconds as m:ss, or h:mm:ss from an hour on ("1:42", "1:00:05"); a negative
// count reads 0:00.
QString ClockText(int seconds);

enum class RecordingSignSize { Large, Small };

// The plate's size for `seconds` (the width follows the text).
QSize RecordingSignExtent(RecordingSignSize size, int seconds);
// Paints the plate with its top-right corner at `topRight`; returns where it went.
QRect PaintRecordingSign(QPainter& painter, QPoint topRight, RecordingSignSize size, int seconds);
