#pragma once

// The first-frame reader: decodes the first picture of a video file into
// 32-bit B, G, R, A for thumbnails and the dual-picture layouts.
//
// The colour conversion it applies to a decoded 4:2:0
// picture: BT.601 studio range to 32-bit B, G, R, A in 8-bit fixed point
// (1.164 = 298/256, 2.018 = 516/256, 0.391 = 100/256, 0.813 = 208/256,
// 1.596 = 409/256, offsets rounded), the inverse of the conversion the
// recorder encodes with. Playback converts with the same formula.

#include <cstdint>
#include <memory>
#include <string>

// Converts a width x height planar 4:2:0 picture (chroma at half width and
// height, rounded up) into `bgra` (stride 4 x width, alpha 255).
void Yuv420ToBgra(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v,
                  int vStride, uint8_t* bgra, int width, int height);

// Decodes the first picture of the video file at `path` into `pixels`
// (32-bit B, G, R, A, stride 4 x width). 1 on success, 0 on failure with
// both sizes 0.
int ReadFirstFrame(const std::string& path, std::unique_ptr<uint8_t[]>* pixels, int* width,
                   int* height);
