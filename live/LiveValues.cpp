/*
 * Steps and cycles the live view's shared values by separate loads and stores: zoom and brightness
 * stop at their limits instead of wrapping, while colour mode and edge level wrap around to 0.
 */
#include "live/LiveValues.h"

#include <array>

namespace {
constexpr std::array<float, kMaxZoomStep + 1> kZoomFactors = {1.0f, 1.12f, 1.4f, 1.8f, 2.0f,
                                                              2.5f, 3.0f,  3.5f, 4.0f};
constexpr int kBrightnessStep = 25;
}  // namespace

float ZoomFactor(int step) {
    return step >= 0 && step <= kMaxZoomStep ? kZoomFactors[static_cast<std::size_t>(step)] : 1.0f;
}

void LiveValues::StepZoom(int direction) {
    const int step = zoomStep.load();
    if (direction > 0 && step < kMaxZoomStep) {
        zoomStep.store(step + 1);
    } else if (direction < 0 && step > 0) {
        zoomStep.store(step - 1);
    }
}

void LiveValues::StepBrightness(int direction) {
    const int gain = brightness.load();
    // Steps of 25 keep brightness strictly between 0 and 512: from 256 it rises to 506 and stops
    // there, and it falls no lower than 6.
    if (direction > 0 && gain + kBrightnessStep < 2 * kUnityGain) {
        brightness.store(gain + kBrightnessStep);
    } else if (direction < 0 && gain - kBrightnessStep > 0) {
        brightness.store(gain - kBrightnessStep);
    }
}

void LiveValues::CycleColourMode() {
    colourMode.store((colourMode.load() + 1) % 3);
}

void LiveValues::CycleEdgeLevel() {
    edgeLevel.store((edgeLevel.load() + 1) % 4);
}

// Leaving child mode resets the zoom to step 0, not to the step that was in use before.
void LiveValues::ToggleChildMode() {
    if (childMode.load() != 0) {
        childMode.store(0);
        zoomStep.store(0);
    } else {
        childMode.store(1);
        zoomStep.store(kChildModeZoomStep);
    }
}

void LiveValues::RequestWhiteBalance() {
    // fetch_or sets the white-balance bit and leaves any other request bits as they are.
    requestFlags.fetch_or(kWhiteBalanceRequest);
}
