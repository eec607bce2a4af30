#pragma once
// One opened V4L2 capture node: its modes, mmap streaming on a streaming
// thread, and the zoom and focus controls.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureBackend.h"

// Format code of a V4L2 pixel format (0 for the ones capture cannot convert),
// and the pixel format asked for a code (0 for none).
int FormatCodeForFourcc(std::uint32_t fourcc);
std::uint32_t FourccForFormatCode(int code);

class V4l2Device final : public CaptureDevice {
  public:
    // Null when the node cannot be opened or is not a streaming capture node.
    static std::unique_ptr<V4l2Device> Open(const std::string& path);
    ~V4l2Device() override;

    V4l2Device(const V4l2Device&) = delete;
    V4l2Device& operator=(const V4l2Device&) = delete;

    std::vector<StreamFormat> Formats() override;
    bool CurrentFormat(StreamFormat& format) override;
    bool SetFormat(const StreamFormat& format) override;
    bool Start(FrameSink sink) override;
    void Stop() override;
    bool Streaming() const override { return thread_.joinable() && !streamEnded_; }
    bool ReadControl(CameraControl control, int& value) override;
    bool WriteControl(CameraControl control, int value) override;

  private:
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };

    V4l2Device(int fd, int wakeFd);
    int Ioctl(unsigned long request, void* arg) const;
    int MaxFps(std::uint32_t fourcc, int width, int height) const;
    void AddSizes(std::uint32_t fourcc, int code, std::vector<StreamFormat>& out) const;
    bool MapBuffers();
    void UnmapBuffers();
    void StreamLoop();

    const int fd_;
    const int wakeFd_;  // eventfd that wakes the streaming thread for Stop()
    std::vector<Buffer> buffers_;
    RawFrame frameTemplate_;
    FrameSink sink_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> streamEnded_{false};
};
