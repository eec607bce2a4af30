#pragma once
// The virtual camera's picture: colour bars scrolling sideways, a bouncing
// square and the frame number in large digits at the top right, so a viewer
// sees at once that pictures move and whether any are skipped.

#include <cstdint>

// Writes width x height x 3 bytes of B,G,R, top-down.
void RenderTestPattern(std::uint32_t frameNumber, int width, int height, std::uint8_t* bgr);
