#pragma once
// Closing while the last recording's file is still being made final (its
// plain-MP4 rewrite): the wait is bounded, and once it passes a second a
// small "Finishing the recording…" window shows how far it has come, so the
// program never sits silent. A rewrite that does not end in time leaves the
// fragmented file, which plays.

#include <chrono>
#include <functional>

class QWidget;

// `finish(wait)` waits at most `wait` and says whether the file is final;
// `progress()` gives 0 to 1000. Waits at most `limit` in all; true when the
// file became final.
bool WaitForRecordingToFinish(QWidget* parent,
                              const std::function<bool(std::chrono::milliseconds)>& finish,
                              const std::function<int()>& progress,
                              std::chrono::milliseconds limit);
