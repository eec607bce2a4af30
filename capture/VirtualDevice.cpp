/*
 * A simulated camera that streams numbered test-pattern frames on a worker thread. It is built
 * from a spec listing its formats and a state object shared with other code, which can mark it
 * unplugged or stalled and holds the control values. Start launches StreamLoop, which renders each
 * frame, encodes it in the current format and hands it to the sink at the format's rate. Stop sets
 * a flag under a mutex, wakes the thread's timed wait and joins it.
 */
#include "capture/VirtualDevice.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <turbojpeg.h>

#include <chrono>

#include "capture/TestPattern.h"

// current_ starts as the first listed format, so spec.formats must not be empty.
VirtualDevice::VirtualDevice(VirtualCameraSpec spec, std::shared_ptr<VirtualCameraState> state)
    : spec_(std::move(spec)), state_(std::move(state)), current_(spec_.formats.front()) {}

VirtualDevice::~VirtualDevice() {
    // Joining here keeps the worker thread from touching members after destruction.
    Stop();
}

bool VirtualDevice::CurrentFormat(StreamFormat& format) {
    format = current_;
    // The last format is still written when unplugged; the result only says whether the device is
    // present.
    return !state_->unplugged;
}

bool VirtualDevice::SetFormat(const StreamFormat& format) {
    // thread_ stays joinable after an unplug ends the loop, until Stop joins it, so a format
    // change always needs Stop first. The worker reads current_ without a lock.
    if (thread_.joinable() || state_->unplugged) {
        return false;
    }
    for (const StreamFormat& f : spec_.formats) {
        // Only code and size are compared, so fps and any other fields come from the spec's entry,
        // not from the caller.
        if (f.code == format.code && f.width == format.width && f.height == format.height) {
            current_ = f;
            return true;
        }
    }
    return false;
}

bool VirtualDevice::Start(FrameSink sink) {
    if (thread_.joinable() || !sink || state_->unplugged || current_.width <= 0 ||
        current_.height <= 0 || current_.fps <= 0) {
        return false;
    }
    stop_ = false;
    ended_ = false;
    thread_ = std::thread(&VirtualDevice::StreamLoop, this, std::move(sink));
    return true;
}

void VirtualDevice::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    {
        // Setting stop_ under the mutex keeps the worker from missing it between its predicate
        // check and its wait.
        std::lock_guard lock(stopLock_);
        stop_ = true;
    }
    stopWake_.notify_all();
    thread_.join();
}

bool VirtualDevice::Encode(const std::vector<std::uint8_t>& bgr, std::vector<std::uint8_t>& out,
                           int& stride) {
    const int w = current_.width;
    const int h = current_.height;
    switch (current_.code) {
        case kFormatRgb24:
            out = bgr;
            stride = w * 3;
            return true;
        case kFormatRgb32:
            out.resize(static_cast<std::size_t>(w) * h * 4);
            stride = w * 4;
            return libyuv::RGB24ToARGB(bgr.data(), w * 3, out.data(), stride, w, h) == 0;
        case kFormatYuy2: {
            std::vector<std::uint8_t> argb(static_cast<std::size_t>(w) * h * 4);
            // YUY2 goes through a temporary ARGB picture and uses 2 bytes per pixel; for example,
            // 640 wide gives a stride of 1280.
            out.resize(static_cast<std::size_t>(w) * h * 2);
            stride = w * 2;
            return libyuv::RGB24ToARGB(bgr.data(), w * 3, argb.data(), w * 4, w, h) == 0 &&
                   libyuv::ARGBToYUY2(argb.data(), w * 4, out.data(), stride, w, h) == 0;
        }
        case kFormatMjpg: {
            tjhandle tj = tjInitCompress();
            unsigned char* jpeg = nullptr;
            unsigned long size = 0;
            // Pitch 0 lets TurboJPEG assume tightly packed rows; quality 85 with 4:2:2 chroma.
            bool ok = tj && tjCompress2(tj, bgr.data(), w, 0, h, TJPF_BGR, &jpeg, &size, TJSAMP_422,
                                        85, 0) == 0;
            if (ok) {
                out.assign(jpeg, jpeg + size);
            }
            tjFree(jpeg);
            if (tj) {
                tjDestroy(tj);
            }
            // A JPEG has no row stride, so it reports 0.
            stride = 0;
            return ok;
        }
        default:
            return false;
    }
}

void VirtualDevice::StreamLoop(FrameSink sink) {
    using Clock = std::chrono::steady_clock;
    // Integer division: 30 fps gives 33333 µs, a little over 30 frames per second.
    const auto period = std::chrono::microseconds(1000000 / current_.fps);
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(current_.width) * current_.height * 3);
    std::vector<std::uint8_t> sample;
    // next advances by whole periods from the start, so rendering time does not add drift; a late
    // frame makes wait_until return at once.
    auto next = Clock::now();
    for (std::uint32_t n = 1;; ++n) {
        if (state_->unplugged) {
            break;  // pulled out: the stream ends by itself
        }
        RenderTestPattern(n, current_.width, current_.height, bgr.data());
        RawFrame frame{current_.code, current_.width, current_.height, 0, nullptr, 0};
        // A stalled device still renders and keeps time, but it delivers nothing and does not
        // count a frame.
        if (!state_->stalled && Encode(bgr, sample, frame.stride)) {
            frame.data = sample.data();
            frame.bytes = sample.size();
            sink(frame);
            ++state_->framesDelivered;
        }
        next += period;
        std::unique_lock lock(stopLock_);
        if (stopWake_.wait_until(lock, next, [this] { return stop_; })) {
            break;
        }
    }
    // Streaming() turns false here, although thread_ stays joinable until Stop.
    ended_ = true;
}

bool VirtualDevice::ReadControl(CameraControl control, int& value) {
    if (state_->unplugged) {
        return false;
    }
    // Zoom maps to the state's mode; every other control maps to key.
    value = control == CameraControl::Zoom ? state_->mode.load() : state_->key.load();
    return true;
}

bool VirtualDevice::WriteControl(CameraControl control, int value) {
    if (state_->unplugged) {
        return false;
    }
    (control == CameraControl::Zoom ? state_->mode : state_->key) = value;
    return true;
}
