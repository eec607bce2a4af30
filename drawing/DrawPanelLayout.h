#pragma once
// Where the drawing panel puts its buttons and the pen picker. From 240
// pixels wide the layout is fixed: the pen button and the picker at the top,
// three rows of two buttons 320, 220 and 120 pixels above the bottom. A
// narrower panel (the strip of a screen narrower than 1920) scales every
// size and offset by its width / 240, so nothing is cut off.

#include <QRect>
#include <QSize>

struct DrawPanelLayout {
    double scale = 1.0;  // the picker's face is drawn and hit-tested at this scale
    QRect pen;           // 1014
    QRect text;          // 1021, hidden
    QRect lens;          // 1016
    QRect undo;          // 1017
    QRect zoomOut;       // 1018
    QRect zoomIn;        // 1019
    QRect save;          // 1015
    QRect back;          // 1020
    QRect picker;        // the pen picker (and the hidden text-style picker)
};

DrawPanelLayout LayOutDrawPanel(QSize client);
