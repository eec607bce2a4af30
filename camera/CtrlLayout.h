#pragma once
// Where the control strip's buttons go, computed from the screen and the
// strip's sizes without any widget.

#include <QRect>
#include <QSize>

struct CtrlLayout {
    QRect home;
    QRect zoomOut, zoomIn;
    QRect brightnessDown, brightnessUp;
    QRect record, snapshot;
    QRect playback;
    QRect mode;
    QRect logo, edge;  // hidden buttons
};

// The strip's height in its dialog resource (538 dialog units).
int CtrlResourceHeight();

// The column is as high as the larger of the resource height and half the
// screen, so the buttons keep the same size on every big screen. When its last
// row would not fit into `stripHeight` (small screens), the column is the
// strip's real height instead.
CtrlLayout ComputeCtrlLayout(QSize screen, int resourceHeight, int stripHeight);
