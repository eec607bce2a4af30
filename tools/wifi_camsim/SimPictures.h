#pragma once
// The simulator's pictures: the moving test pattern as JPEG in a chosen chroma
// subsampling, scaled by the camera's brightness level, and the damaged
// pictures the test controls ask for.

#include <cstdint>
#include <vector>

enum class Subsampling { k420, k422, k444 };

class SimPictures {
  public:
    SimPictures(Subsampling subsampling, int quality);
    ~SimPictures();
    SimPictures(const SimPictures&) = delete;
    SimPictures& operator=(const SimPictures&) = delete;

    // Picture `number` of a stream at width x height, carrying "camsim <number>"
    // in a comment segment; brightness 60 leaves the pattern as it is, 0
    // darkens it, 100 brightens it. Empty when encoding fails.
    std::vector<std::uint8_t> Make(std::uint32_t number, int width, int height, int brightness);

  private:
    void* compressor_;  // tjhandle
    int subsampling_;   // TJSAMP_*
    int quality_;
    std::vector<std::uint8_t> bgr_;
};

// The same picture cut to half its length: no end marker.
void Truncate(std::vector<std::uint8_t>& jpeg);
// The frame header claims 60000 x 60000 pixels; the data stays as it was.
void ClaimHugeSize(std::vector<std::uint8_t>& jpeg);
// Comment segments after the start marker grow the picture beyond `bytes`;
// it stays a valid JPEG.
void PadBeyond(std::vector<std::uint8_t>& jpeg, std::size_t bytes);
