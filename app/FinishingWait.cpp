/*
 * Waits for the recording to become final, first silently and then behind a modal progress window
 * that has no cancel button.
 */
#include "app/FinishingWait.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kSilentWait{1000};
constexpr std::chrono::milliseconds kStep{100};

}  // namespace

bool WaitForRecordingToFinish(QWidget* parent,
                              const std::function<bool(std::chrono::milliseconds)>& finish,
                              const std::function<int()>& progress,
                              std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    // The deadline is taken before the silent wait, so that wait counts against limit. A limit
    // under one second shortens the silent wait to limit.
    if (finish(std::min(kSilentWait, limit))) {
        return true;
    }
    QProgressDialog window(QStringLiteral("Finishing the recording…"), QString(), 0, 1000, parent);
    window.setWindowTitle(QCoreApplication::applicationName());
    window.setWindowModality(Qt::ApplicationModal);
    window.setCancelButton(nullptr);
    window.setMinimumDuration(0);
    window.setAutoClose(false);
    window.setValue(progress());
    window.show();
    bool final = false;
    while (!final && Clock::now() < until) {
        // Events are processed between 100 ms waits so the window repaints and follows progress().
        // A new wait starts only while the deadline has not yet passed.
        QCoreApplication::processEvents();
        final = finish(kStep);
        window.setValue(progress());
    }
    if (!final) {
        std::printf(
            "%s:%d the recording was not made final in time; its file stays as "
            "recorded and plays\n",
            "WaitForRecordingToFinish", __LINE__);
    }
    return final;
}
