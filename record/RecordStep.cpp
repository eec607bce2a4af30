#include "record/RecordStep.h"

#include <cstdio>

namespace {

// Why a running recording cannot take this picture, or empty when it can.
std::string ReasonToEnd(const CVideoRecorder& recorder, CVideoRecorder::Size size) {
    if (recorder.EncoderFailed()) {
        return recorder.FailureReason();  // a full disk, say
    }
    if (recorder.IsRunning() && !(recorder.RecordingSize() == size)) {
        return "the picture size changed";
    }
    return {};
}

}  // namespace

std::string RecordStep(CVideoRecorder& recorder, std::atomic<int>& recording, const uint8_t* bgra,
                       int width, int height) {
    if (recording.load() == 0) {
        recorder.Stop();  // finishes the file when a recording runs
        return {};
    }
    const CVideoRecorder::Size size = CVideoRecorder::RecordingSizeFor(width, height);
    // Such a recording ends with what it holds; the file keeps what was written.
    if (const std::string reason = ReasonToEnd(recorder, size); !reason.empty()) {
        std::printf("%s:%d recording ended: %s (%dx%d)\n", "RecordStep", __LINE__, reason.c_str(),
                    width, height);
        recorder.Stop();
        recording = 0;
        return "Recording stopped: " + reason;
    }
    if (!recorder.IsRunning() && !recorder.Start(size.width, size.height)) {
        recorder.Stop();
        recording = 0;
        return "Recording not started: " + recorder.FailureReason();
    }
    recorder.PutFrame(bgra, width, height);
    return {};
}
