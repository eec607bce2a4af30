#pragma once
// One opened virtual camera: streams the test pattern on its own thread.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/VirtualBackend.h"

class VirtualDevice final : public CaptureDevice {
  public:
    VirtualDevice(VirtualCameraSpec spec, std::shared_ptr<VirtualCameraState> state);
    ~VirtualDevice() override;

    std::vector<StreamFormat> Formats() override { return spec_.formats; }
    bool CurrentFormat(StreamFormat& format) override;
    bool SetFormat(const StreamFormat& format) override;
    bool Start(FrameSink sink) override;
    void Stop() override;
    bool Streaming() const override { return thread_.joinable() && !ended_; }
    bool ReadControl(CameraControl control, int& value) override;
    bool WriteControl(CameraControl control, int value) override;

  private:
    void StreamLoop(FrameSink sink);
    // Encodes the B,G,R picture in the current format into out; false on failure.
    bool Encode(const std::vector<std::uint8_t>& bgr, std::vector<std::uint8_t>& out, int& stride);

    VirtualCameraSpec spec_;
    std::shared_ptr<VirtualCameraState> state_;
    StreamFormat current_;
    std::thread thread_;
    std::mutex stopLock_;  // guards stop_ for the wake-up
    std::condition_variable stopWake_;
    bool stop_ = false;
    std::atomic<bool> ended_{false};
};
