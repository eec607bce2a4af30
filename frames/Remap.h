#pragma once
// Applying a dewarp map (the Rectilib map format) to a 32-bit picture.

#include <cstdint>

// Remaps a 32-bit BGRA picture (top-down, rows of 4 × width bytes) through a map of
// dstWidth × dstHeight entries, each a source column and row. Every output pixel copies the
// source pixel its entry names when that lies inside the srcWidth × srcHeight source; an
// entry of (0, 0), which means "no source", or one outside the source gives opaque black.
// src and dst must not overlap. Nothing is written when a buffer is missing or a size is
// not positive.
void RemapBgra(const std::uint8_t* src, int srcWidth, int srcHeight, std::uint8_t* dst,
               int dstWidth, int dstHeight, const std::uint16_t* map);
