#pragma once
// The live view's adjustable values. The interface thread changes them; the video
// thread reads them once per pass, so a change takes effect on the next picture.

#include <atomic>

inline constexpr int kMaxZoomStep = 8;
inline constexpr int kChildModeZoomStep = 6;  // factor 3.0
inline constexpr int kEdgeThreshold = 30;
inline constexpr int kUnityGain = 256;
inline constexpr int kWhiteBalanceRequest = 1;  // bit 0 of the request flags

// Zoom factor of a zoom step 0 to 8 (1.0 outside that range).
float ZoomFactor(int step);

struct LiveValues {
    std::atomic<int> screenRatio{0};  // 0 own aspect, 1 16:9, 2 4:3
    std::atomic<int> dualScreen{0};
    std::atomic<int> gainR{kUnityGain};
    std::atomic<int> gainB{kUnityGain};
    std::atomic<int> brightness{kUnityGain};  // 1/256 units, 1 to 511
    std::atomic<int> zoomStep{0};             // 0 to 8
    std::atomic<int> colourMode{0};           // 0 Normal, 1 NBI, 2 B&W
    std::atomic<int> edgeLevel{0};            // 0 to 3
    std::atomic<int> requestFlags{0};
    std::atomic<int> childMode{0};
    std::atomic<int> recording{0};  // the user wants a recording

    void StepZoom(int direction);
    void StepBrightness(int direction);
    void CycleColourMode();
    void CycleEdgeLevel();
    void ToggleChildMode();
    void RequestWhiteBalance();
};
