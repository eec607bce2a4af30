#pragma once

// The recording step the live video thread runs once per displayed picture:
// it starts, feeds and stops the recorder as the user's recording flag says.
// While the live view is closed no step runs, so a recording goes on (the
// encoder repeats its last picture) and the next opening feeds the same file.

#include <atomic>
#include <cstdint>
#include <string>

#include "record/VideoRecorder.h"

// `recording` is the live window's recording flag (1 while the user wants a
// recording); `bgra` is the displayed picture, width x height. When the step
// clears the flag because the recording could not go on (the recorder did not
// start, or the picture size changed or the encoder gave up mid-recording,
// which ends the recording with what it holds), it returns what the user is
// to be told ("Recording not started: disk full"); otherwise it returns an
// empty text.
std::string RecordStep(CVideoRecorder& recorder, std::atomic<int>& recording, const uint8_t* bgra,
                       int width, int height);
