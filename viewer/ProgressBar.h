#pragma once
// The progress bar the viewer draws over a recording: as wide as the client
// area rounded down to a multiple of 100, 20 high, 20 above the bottom,
// centred; the 20-wide knob moves from the left end to the right end as the
// clip plays.

#include <QRect>
#include <QSize>

struct ProgressBarPlace {
    QRect bar;    // empty when the client area is narrower than 100
    QRect track;  // rows 5 to 14 of the bar
    QRect knob;   // 20 columns of the track
};

// `length` below 1 counts as 1; seconds beyond the length stay at the end: a
// 1650-wide viewer has a 1600-wide bar whose knob starts at column 790 after
// 5 of 10 seconds.
ProgressBarPlace PlaceProgressBar(QSize client, int secondsPlayed, int length);

// The point of the clip, in milliseconds, a press at column `x` goes to: the
// knob's centre under the press, clamped to the bar's ends (0 and `length`
// seconds). A 1650-wide viewer's press at column 1220 on a 10 s clip gives 7500.
int ProgressBarMilliseconds(QSize client, int length, int x);
