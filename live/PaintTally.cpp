/*
 * Counts the distinct pictures painted and signals a report every five seconds.
 */
#include "live/PaintTally.h"

void PaintTally::Restart(Clock::time_point now) {
    start_ = now;
    nextReport_ = now + kReportEvery;
    lastKey_ = 0;
    pictures_ = 0;
}

bool PaintTally::Painted(std::int64_t pictureKey, Clock::time_point now) {
    // Repaints of the same picture, and paints without a picture, add nothing.
    if (pictureKey != 0 && pictureKey != lastKey_) {
        lastKey_ = pictureKey;
        ++pictures_;
    }
    if (now < nextReport_) {
        return false;
    }
    // Each report is timed from the paint that made the last one, not on a fixed grid.
    nextReport_ = now + kReportEvery;
    return true;
}

double PaintTally::Seconds(Clock::time_point now) const {
    return std::chrono::duration<double>(now - start_).count();
}
