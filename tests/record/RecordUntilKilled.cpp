// Usage: record_until_killed FILE WIDTH HEIGHT
// Records moving synthetic pictures at about 30 per second until killed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "record/VideoRecorder.h"
#include "tests/common/Pictures.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    CVideoRecorder recorder;
    // Start is given the size from RecordingSizeFor, which can differ from the picture (1280 x 720
    // records at 1920 x 1080), while PutFrame below still gets the picture's own size.
    const CVideoRecorder::Size size = CVideoRecorder::RecordingSizeFor(width, height);
    if (!recorder.SetFileName(argv[1]) || !recorder.Start(size.width, size.height)) {
        return 1;
    }
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(MovingPicture(width, height, i * 8));
    }
    // The loop has no end and Stop is never called, so the file ends only where the kill cuts it
    // off.
    for (int i = 0;; ++i) {
        recorder.PutFrame(pictures[i % pictures.size()].data(), width, height);
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
}
