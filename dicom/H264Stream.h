#pragma once
// The H.264 pictures of an MP4 recording as one Annex B byte stream (start
// codes, parameter sets before each key picture), rewritten by FFmpeg's
// bitstream filter without decoding: every picture keeps its bits.

#include <cstdint>
#include <string>
#include <vector>

struct H264Stream {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    int frames = 0;  // pictures in the stream
    double fps = 0;  // pictures per second (average)
};

// Reads the first H.264 video stream of `path`. False with a reason for a file
// that cannot be read or holds no H.264 video.
bool ReadH264Stream(const std::string& path, H264Stream* stream, std::string* error);
