#pragma once
// Where the browser panel puts its six buttons and the thumbnail column. The
// arrows are centred at the top and above the two bottom rows of two buttons
// each; the column fills the space between, 10 pixels above the down arrow.
// A panel narrower than 240 pixels (a strip of a screen narrower than 1920)
// scales the buttons and the gaps by its width / 240 so that both columns of
// buttons stay inside it; from 240 up the layout is the same at every width.

#include <QRect>
#include <QSize>

struct PlayPanelLayout {
    QRect up;      // 1021
    QRect down;    // 1022
    QRect del;     // 1023
    QRect edit;    // 1024
    QRect choose;  // 1025
    QRect back;    // 1026
    QRect column;  // the thumbnail window
};

// `client` is the panel's client size; `button` the natural size of the four
// bottom buttons, `arrow` that of the two arrows.
PlayPanelLayout LayOutPlayPanel(QSize client, QSize button, QSize arrow);
