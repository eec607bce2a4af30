#pragma once
// Parameter records and map buffers for the Rectilib tests.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "rectilib/Rectilib.h"

struct Entry {
    std::uint16_t column = 0;
    std::uint16_t row = 0;
    bool operator==(const Entry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << '(' << e.column << ", " << e.row << ')';
}

// A record as a caller fills it: cleared, then the fields that matter.
inline TDewapDataFormat MakeParams(int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                                   int angleA, int angleB, int radius, int offsetX = 0,
                                   int offsetY = 0) {
    TDewapDataFormat p{};
    p.nSrcWidth = srcWidth;
    p.nSrcHeight = srcHeight;
    p.nDstWidth = dstWidth;
    p.nDstHeight = dstHeight;
    p.nOffsetX = offsetX;
    p.nOffsetY = offsetY;
    p.wAngleA = static_cast<std::uint16_t>(angleA);
    p.wAngleB = static_cast<std::uint16_t>(angleB);
    p.wRadius = static_cast<std::uint16_t>(radius);
    return p;
}

// The values the live window uses for 1280 × 960 cameras.
inline TDewapDataFormat ProgramParams() {
    return MakeParams(1280, 960, 1280, 960, 60, 60, 500);
}

// A map of width × height entries, set to a pattern that no function writes for the sizes
// used here. Under AddressSanitizer the map is allocated exactly, so any access outside it
// is reported; otherwise guard entries before and after it catch writes that overrun it.
class MapBuffer {
  public:
    static constexpr std::uint16_t kPattern = 0xFFFF;
#if defined(__SANITIZE_ADDRESS__)
    static constexpr std::size_t kGuardEntries = 0;
#else
    static constexpr std::size_t kGuardEntries = 64;
#endif

    MapBuffer(int width, int height)
        : width_(width > 0 ? width : 0),
          entries_(static_cast<std::size_t>(width_) * (height > 0 ? height : 0)),
          values_(2 * (entries_ + 2 * kGuardEntries), kPattern) {}

    std::uint16_t* data() {
        return values_.data() + 2 * kGuardEntries;
    }
    std::size_t size() const {
        return entries_;
    }

    Entry At(int column, int row) const {
        const std::size_t i = 2 * (kGuardEntries + static_cast<std::size_t>(row) * width_ + column);
        return {values_[i], values_[i + 1]};
    }
    Entry AtIndex(std::size_t index) const {
        const std::size_t i = 2 * (kGuardEntries + index);
        return {values_[i], values_[i + 1]};
    }

    bool GuardsIntact() const {
        for (std::size_t i = 0; i < 2 * kGuardEntries; ++i) {
            if (values_[i] != kPattern || values_[values_.size() - 1 - i] != kPattern) {
                return false;
            }
        }
        return true;
    }
    // True when no entry of the map was written.
    bool Untouched() const {
        for (std::size_t i = 0; i < entries_; ++i) {
            if (AtIndex(i) != Entry{kPattern, kPattern}) {
                return false;
            }
        }
        return true;
    }
    // True when every entry of the map was written.
    bool AllWritten() const {
        for (std::size_t i = 0; i < entries_; ++i) {
            if (AtIndex(i) == Entry{kPattern, kPattern}) {
                return false;
            }
        }
        return true;
    }

  private:
    std::size_t width_;
    std::size_t entries_;
    std::vector<std::uint16_t> values_;
};
