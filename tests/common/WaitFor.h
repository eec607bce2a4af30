#pragma once
// Waiting in tests for something another thread does: poll, never sleep a
// fixed time and hope.

#include <chrono>
#include <thread>

// Checks `done` every 2 ms until it holds or `limit` passes and returns
// whether it held. `between` runs between the checks (the widget tests pass
// one that runs the Qt event loop).
template <typename Done, typename Between>
bool WaitFor(Done done, std::chrono::milliseconds limit, Between between) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        between();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return WaitFor(done, limit, [] {});
}
