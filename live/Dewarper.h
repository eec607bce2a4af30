#pragma once
// The live window's dewarping: the parameter record, the map built once for 1280 × 960
// cameras, and the switch that applies it to the live picture.
//
// BuildDewarpMap, ToggleDewarp, HasMap, Params and Map belong to the interface thread; Apply
// runs on the video thread. The map, once built, never changes until the Dewarper is
// destroyed, and the flag is only ever set while a map exists, so the video thread reads
// the map only after it has seen the flag set.

#include <atomic>
#include <cstdint>
#include <memory>

#include "rectilib/Rectilib.h"

class Dewarper {
  public:
    static constexpr int kMapWidth = 1280;
    static constexpr int kMapHeight = 960;

    // The program's record: 1280 × 960 in and out, no offsets, A = B = 60, R = 500.
    static TDewapDataFormat ProgramParams();

    // For a 1280 × 960 camera, builds the map with Rectilib if there is none yet (a map
    // that cannot be allocated or built is not kept). For every size, clears the flag.
    void BuildDewarpMap(int width, int height);
    // Inverts the flag when a map exists; otherwise does nothing.
    void ToggleDewarp();

    bool IsDewarping() const { return flag_.load(std::memory_order_acquire); }
    bool HasMap() const { return map_ != nullptr; }
    const TDewapDataFormat& Params() const { return params_; }
    const std::uint16_t* Map() const { return map_.get(); }

    // While the flag is set and the picture has the map's size, remaps the 32-bit picture
    // src into dst and returns true; otherwise leaves dst alone and returns false.
    bool Apply(const std::uint8_t* src, std::uint8_t* dst, int width, int height) const;

  private:
    TDewapDataFormat params_{};
    std::unique_ptr<std::uint16_t[]> map_;
    std::atomic<bool> flag_{false};
};
