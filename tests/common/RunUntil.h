#pragma once
// WaitFor for widget tests: the Qt event loop runs while waiting, so queued
// calls, timers and posted messages are delivered.

#include <QCoreApplication>

#include "tests/common/WaitFor.h"

// Runs the event loop until `done` holds or `limit` passes; returns whether it held.
template <typename Done>
bool RunUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return WaitFor(done, limit, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
}

// Runs the event loop for `time`.
inline void RunFor(std::chrono::milliseconds time) {
    RunUntil([] { return false; }, time);
}
