/*
 * Lays out the progress bar from the client size and maps a press column back to a point in the
 * clip. Both functions use the same layout, so the knob that is drawn and the point that is seeked
 * stay in step.
 */
#include "viewer/ProgressBar.h"

#include <algorithm>

namespace {

constexpr int kHeight = 20;
constexpr int kBottomGap = 20;
constexpr int kKnobWidth = 20;
constexpr int kTrackTop = 5;
constexpr int kTrackHeight = 10;

}  // namespace

ProgressBarPlace PlaceProgressBar(QSize client, int secondsPlayed, int length) {
    const int width = client.width() / 100 * 100;
    if (width <= 0) {
        return {};
    }
    const int total = std::max(length, 1);
    const int played = std::clamp(secondsPlayed, 0, total);
    // The 64-bit product keeps wide bars and long clips from overflowing.
    const auto knob = static_cast<int>(static_cast<long long>(width - kKnobWidth) * played / total);
    ProgressBarPlace place;
    place.bar =
        QRect((client.width() - width) / 2, client.height() - kHeight - kBottomGap, width, kHeight);
    place.track = QRect(place.bar.left(), place.bar.top() + kTrackTop, width, kTrackHeight);
    place.knob = QRect(place.bar.left() + knob, place.track.top(), kKnobWidth, kTrackHeight);
    return place;
}

int ProgressBarMilliseconds(QSize client, int length, int x) {
    const ProgressBarPlace place = PlaceProgressBar(client, 0, length);
    const int travel = place.bar.width() - kKnobWidth;
    if (travel <= 0) {
        return 0;
    }
    // Subtracting half the knob puts the knob's centre under the press. On a 1650-wide viewer the
    // bar starts at 25, so column 1220 gives offset 1185 of 1580 travel.
    const int offset = std::clamp(x - place.bar.left() - kKnobWidth / 2, 0, travel);
    return static_cast<int>(static_cast<long long>(offset) * std::max(length, 1) * 1000 / travel);
}
