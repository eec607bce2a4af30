// Closing while the last recording is made final: silent for a second, then
// the "Finishing the recording…" window with the rewrite's progress, bounded.

#include "app/FinishingWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

namespace {

using namespace std::chrono_literals;

// The finishing window on screen, if any.
QProgressDialog* ShownWindow() {
    // Returns the first visible progress dialog among the top-level widgets, or null, so the same
    // probe works inside the finish callback and after the wait has returned.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QProgressDialog*>(widget);
        if (window != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

TEST(FinishingWait, SilentForASecondThenAWindowWithProgressAndBounded) {
    QWidget main;
    const struct {
        const char* what;
        // Counts calls to finish, so 4 means the fourth call reports the recording final.
        int finalAfterCalls;  // 0: never
        bool finished;
        bool window;
    } cases[] = {
        {"final within the first second", 1, true, false},
        {"final after a few more steps", 4, true, true},
        {"never final", 0, false, true},
    };
    for (const auto& c : cases) {
        int calls = 0;
        int progress = 0;
        std::vector<std::pair<QString, int>> seen;  // the window's text and value per step
        // Stands in for one bounded wait on the rewrite: it notes the window's text and value if
        // one is on screen, then adds 100 to the progress that the second lambda reports.
        const auto finish = [&](std::chrono::milliseconds) {
            ++calls;
            if (QProgressDialog* window = ShownWindow()) {
                seen.emplace_back(window->labelText(), window->value());
            }
            progress += 100;
            return c.finalAfterCalls != 0 && calls >= c.finalAfterCalls;
        };
        const bool finished = WaitForRecordingToFinish(
            &main, finish, [&] { return progress; }, 2s);
        EXPECT_EQ(finished, c.finished) << c.what;
        EXPECT_EQ(!seen.empty(), c.window) << c.what;
        if (!seen.empty()) {
            EXPECT_EQ(seen.front().first, QStringLiteral("Finishing the recording…")) << c.what;
            EXPECT_EQ(seen.front().second, 100) << c.what << ": the progress after the first wait";
        }
        // Only this case pins the count, showing that finish is not called again once it returns
        // true; the never-final case's count depends on the 2 s bound.
        if (c.finalAfterCalls == 4) {
            EXPECT_EQ(calls, 4) << c.what;
        }
        EXPECT_EQ(ShownWindow(), nullptr) << c.what << ": the window goes with the wait";
    }
}

}  // namespace
