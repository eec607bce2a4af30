/*
 * Runs one recording step per picture: it stops the recorder when the flag is 0, otherwise starts
 * or feeds it. A size change or a failed start ends the recording, clears the flag and returns
 * false.
 */
#include "camera/RecordStep.h"

#include <cstdio>

bool RecordStep(CVideoRecorder& recorder, std::atomic<int>& recording, const uint8_t* bgra,
                int width, int height) {
    if (recording.load() == 0) {
        recorder.Stop();  // finishes the file when a recording runs
        return true;
    }
    const CVideoRecorder::Size size = CVideoRecorder::RecordingSizeFor(width, height);
    // The running file keeps its first size, so a different picture size ends it rather than
    // mixing sizes.
    if (recorder.IsRunning() && !(recorder.RecordingSize() == size)) {
        std::printf("%s:%d picture size changed to %dx%d\n", "RecordStep", __LINE__, width, height);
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
