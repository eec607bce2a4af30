/*
 * Builds a Rectilib dewarp map once for 1280 x 960 pictures and, while the atomic flag is set,
 * remaps live pictures through it with RemapBgra.
 */
#include "live/Dewarper.h"

#include <cstddef>
#include <new>

#include "frames/Remap.h"

TDewapDataFormat Dewarper::ProgramParams() {
    TDewapDataFormat params{};
    params.nSrcWidth = kMapWidth;
    params.nSrcHeight = kMapHeight;
    params.nDstWidth = kMapWidth;
    params.nDstHeight = kMapHeight;
    params.wAngleA = 60;
    params.wAngleB = 60;
    params.wRadius = 500;
    return params;
}

void Dewarper::BuildDewarpMap(int width, int height) {
    // The flag is cleared first, so every call switches dewarping off, even when the map is kept
    // or cannot be built.
    flag_.store(false, std::memory_order_release);
    // An existing map is never rebuilt.
    if (width != kMapWidth || height != kMapHeight || map_ != nullptr) {
        return;
    }
    const TDewapDataFormat params = ProgramParams();
    constexpr std::size_t kValues = std::size_t{2} * kMapWidth * kMapHeight;
    std::unique_ptr<std::uint16_t[]> map(new (std::nothrow) std::uint16_t[kValues]());
    // Only a return of 1 keeps the map; otherwise the unique_ptr frees it, and map_ and params_
    // stay unchanged.
    if (map == nullptr || RLB_CreateDewap2Map(&params, map.get()) != 1) {
        return;
    }
    params_ = params;
    map_ = std::move(map);
}

void Dewarper::ToggleDewarp() {
    if (map_ != nullptr) {
        flag_.store(!flag_.load(std::memory_order_relaxed), std::memory_order_release);
    }
}

bool Dewarper::Apply(const std::uint8_t* src, std::uint8_t* dst, int width, int height) const {
    if (!IsDewarping() || width != kMapWidth || height != kMapHeight) {
        return false;
    }
    RemapBgra(src, width, height, dst, width, height, map_.get());
    return true;
}
