#include "record/RecordStep.h"

#include <cstdio>

namespace {

// Why a running recording cannot take this picture, or null when it can.
const char* ReasonToEnd(const CVideoRecorder& recorder, CVideoRecorder::Size size) {
    if (recorder.EncoderFailed()) {
        return "the encoder stopped";  // a full disk, say
    }
    if (recorder.IsRunning() && !(recorder.RecordingSize() == size)) {
        return "the picture size changed";
    }
    return nullptr;
}

}  // namespace

bool RecordStep(CVideoRecorder& recorder, std::atomic<int>& recording, const uint8_t* bgra,
                int width, int height) {
    if (recording.load() == 0) {
        recorder.Stop();  // finishes the file when a recording runs
        return true;
    }
    const CVideoRecorder::Size size = CVideoRecorder::RecordingSizeFor(width, height);
    // Such a recording ends with what it holds; the file keeps what was written.
    if (const char* reason = ReasonToEnd(recorder, size)) {
        std::printf("%s:%d recording ended: %s (%dx%d)\n", "RecordStep", __LINE__, reason, width,
                    height);
        recorder.Stop();
        recording = 0;
        return false;
    }
    if (!recorder.IsRunning() && !recorder.Start(size.width, size.height)) {
        recorder.Stop();
        recording = 0;
        return false;
    }
    recorder.PutFrame(bgra, width, height);
    return true;
}
