#pragma once
// Counts the live window's paints that show a new picture and says every few
// seconds how many since the live view started: the window's own pictures per
// second, the figure that compares it fairly with another player on the same
// stream (one that shows fewer pictures would otherwise seem cheaper).

#include <chrono>
#include <cstdint>

class PaintTally {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kReportEvery{5};

    void Restart(Clock::time_point now);
    // A paint that showed the picture with this key (QImage::cacheKey, 0 for
    // none). True when a report is due; Pictures() and Seconds() give it.
    bool Painted(std::int64_t pictureKey, Clock::time_point now);
    std::int64_t Pictures() const { return pictures_; }
    double Seconds(Clock::time_point now) const;

  private:
    Clock::time_point start_;
    Clock::time_point nextReport_;
    std::int64_t lastKey_ = 0;
    std::int64_t pictures_ = 0;
};
