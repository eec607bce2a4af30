#pragma once

// Synthetic camera pictures for the recorder tests and the recordings they read.

#include <cstddef>
#include <cstdint>
#include <vector>

// A 32-bit B, G, R, A picture filled with one colour.
std::vector<uint8_t> SolidPicture(int width, int height, uint8_t blue, uint8_t green, uint8_t red);

// A 32-bit picture with a gradient and a bar that moves with `index`, so that
// successive pictures differ the way a camera's do.
std::vector<uint8_t> MovingPicture(int width, int height, int index);
