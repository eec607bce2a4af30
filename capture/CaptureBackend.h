#pragma once
// The seam between UVC capture and the platform: a backend lists cameras and
// opens them; an opened device reports its modes, streams raw samples to a
// sink on its own streaming thread and reads or writes two camera controls.
// The V4L2 backend talks to /dev/video*; the virtual backend generates a test
// pattern. Plain C++, no Qt, so the capture code also builds for the VM test.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Stream format codes shared by capture, selection dialog and settings.
enum FormatCode : int {
    kFormatNone = 0,   // not requested: keep the device's current format
    kFormatRgb24 = 1,  // 24-bit B,G,R top-down
    kFormatRgb32 = 2,  // 32-bit B,G,R,X top-down
    kFormatYuy2 = 3,   // packed 4:2:2 Y0,U,Y1,V
    kFormatMjpg = 5,   // one JPEG picture per sample
};

// One mode a device offers. A format code of 0 marks a mode the capture code
// cannot convert.
struct StreamFormat {
    int code = kFormatNone;
    int width = 0;
    int height = 0;
    int fps = 0;

    bool operator==(const StreamFormat&) const = default;
};

struct DeviceInfo {
    std::string name;    // friendly name
    std::string vidPid;  // product then vendor, 4 upper-case hex digits each; empty if not USB
    std::string path;    // the backend's own handle (device node, virtual camera number)
    // What finds the same camera again after a replug, whatever its node
    // number: the serial number (often absent) and the port path (the USB
    // port chain "1-2.3", or the bus device of a camera not on USB).
    std::string serial;
    std::string port;
};

// Whether `found` is the camera `known` was: the same kind of camera (VidPid,
// and the name of one not on USB) with the same serial number when both have
// one, otherwise on the same port.
bool SameCamera(const DeviceInfo& known, const DeviceInfo& found);

// One raw sample as the device delivered it. Valid only during the sink call.
struct RawFrame {
    int code = kFormatNone;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row for the uncompressed formats
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
};

using FrameSink = std::function<void(const RawFrame&)>;

// The camera controls the maker's cameras use for their mode number (zoom)
// and their hardware key register (focus).
enum class CameraControl { Zoom, Focus };

class CaptureDevice {
  public:
    virtual ~CaptureDevice() = default;

    // Every mode in the device's own order (unconvertible ones with code 0).
    virtual std::vector<StreamFormat> Formats() = 0;
    // The mode the device is set to now.
    virtual bool CurrentFormat(StreamFormat& format) = 0;
    // Sets code and size exactly (false when the device refuses or changes
    // them); fps > 0 asks for that rate, which the device may ignore.
    virtual bool SetFormat(const StreamFormat& format) = 0;

    // Starts streaming in the current format; the sink runs on the streaming
    // thread. The thread ends by itself when the device fails or goes away.
    virtual bool Start(FrameSink sink) = 0;
    // Stops streaming; when it returns the sink is never called again.
    virtual void Stop() = 0;
    // True while the streaming thread runs (false again once it has ended by itself).
    virtual bool Streaming() const = 0;

    virtual bool ReadControl(CameraControl control, int& value) = 0;
    virtual bool WriteControl(CameraControl control, int value) = 0;
};

class CaptureBackend {
  public:
    virtual ~CaptureBackend() = default;

    // Cameras in the platform's order; callers keep at most ten.
    virtual std::vector<DeviceInfo> ListDevices() = 0;
    // Opens a listed camera; null when it cannot be opened.
    virtual std::unique_ptr<CaptureDevice> Open(const DeviceInfo& device) = 0;
    // The folder where the backend's device nodes appear, for a DeviceWatch;
    // empty for cameras without nodes.
    virtual std::string NodeFolder() const { return {}; }
};
