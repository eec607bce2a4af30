#pragma once
// The link to the USB camera's controller: a worker that opens the controller
// through the library's calls, polls it about once a second for camera-button
// events (handed to the event sink) and sends the brightness steps queued by the
// control panel. Plain C++; the panel drives it from the interface thread.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "camera/AcamDll.h"
#include "live/DoneEvent.h"

enum I2CState : int {
    kI2CIdle = 0,
    kI2CStarting = 1,
    kI2CRunning = 2,
    kI2CStopped = 3,  // the worker ended after a read or write failure
    kI2CNoController = 5,
};

enum I2CCommand : int {
    kI2CQuit = 0,
    kI2CRun = 1,
    kI2CRelease = 2,  // let the bus go
    kI2CReleased = 3,
};

// The brightness steps of the one write record the panel queues.
inline constexpr std::uint8_t kI2CStepBrighter = 0x01;
inline constexpr std::uint8_t kI2CStepDarker = 0xFF;

struct I2CTimings {
    std::chrono::milliseconds startDelay{1500};  // before opening and before retaking the bus
    std::chrono::milliseconds pass{10};
    std::chrono::milliseconds busRelease{100};  // between the two release calls
    std::chrono::milliseconds stopWait{2000};   // for the worker's end before a diagnostic
    int passesPerRead = 100;                    // the controller is read on every 101st pass
};

class CI2CCtrl {
  public:
    // `calls` null: no controller library, the worker ends in kI2CNoController.
    explicit CI2CCtrl(std::shared_ptr<const AcamCalls> calls, I2CTimings timings = {});
    ~CI2CCtrl();
    CI2CCtrl(const CI2CCtrl&) = delete;
    CI2CCtrl& operator=(const CI2CCtrl&) = delete;

    // Receives the code of each camera-button event, on the worker thread. Null
    // drops the events.
    void SetEventSink(std::function<void(int code)> sink);

    // Idle: starts the worker. Running with the bus let go: takes it again.
    // A worker that failed stays so until Stop.
    void Start();
    // Running: lets the bus go until Start or Stop.
    void Release();
    // Ends the worker: it lets the bus go, then the library is closed if it was
    // opened. Back to idle; after it returns no call reaches the library or the sink.
    void Stop();
    // Queues the 5-byte brightness write unless one is pending; false when one is.
    bool QueueWrite(std::uint8_t step);

    int State() const { return state_.load(); }
    int Command() const { return command_.load(); }
    bool WritePending() const;

  private:
    void Worker();
    // Sleeps `time` unless Stop wakes it; false when the worker is to quit.
    bool Pause(std::chrono::milliseconds time);
    bool TakeBus();
    void ReleaseBus();
    bool ReadEvent();
    bool SendPendingWrite();

    const std::shared_ptr<const AcamCalls> calls_;
    const I2CTimings timings_;
    std::atomic<int> state_{kI2CIdle};
    std::atomic<int> command_{kI2CQuit};
    std::atomic<bool> opened_{false};  // ALC_Initialize succeeded in this run
    bool busTaken_ = false;            // worker thread only

    mutable std::mutex lock_;  // guards the write record, the sink and the wake-up
    std::condition_variable wake_;
    std::array<std::uint8_t, 5> write_{};  // 0x20, 0x82 (pending), 0x01, step, step
    std::function<void(int)> sink_;

    std::thread thread_;
    DoneEvent done_;
};
