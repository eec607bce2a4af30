#pragma once
// Clips for the decoder tests, written once per test program by our recorder:
// 40 pictures of 320 x 240 at 20 a second (2 s), each a grey field with a
// red square in the top-left corner and a bar that moves with the picture.

#include <string>

#include "tests/common/TempProgramFolder.h"

struct DecodeClips {
    DecodeClips();
    std::string clip;    // the 2 s recording
    std::string killed;  // the same, cut inside its last fragment as a crash leaves it
    std::string audio;   // an MP4 without a video stream

    const TempProgramFolder folder{false};
};

// Made at the first call, removed when the program ends.
const DecodeClips& Clips();

inline constexpr int kClipWidth = 320;
inline constexpr int kClipHeight = 240;
inline constexpr int kClipPictures = 40;
inline constexpr int kRedSquare = 64;  // its side, from the top-left corner
