#pragma once
// Writes a short recording the way the recorder does (H.264 in a fragmented
// MP4), without its threads: each picture once, 1/20 s apart.

#include <cstdint>
#include <string>
#include <vector>

// `pictures` are 32-bit B, G, R, A, width x height each (even sizes). False when the file
// could not be written.
bool WriteRecording(const std::string& path, int width, int height,
                    const std::vector<std::vector<std::uint8_t>>& pictures);
