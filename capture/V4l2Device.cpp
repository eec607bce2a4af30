/*
 * Drives one V4L2 capture node through ioctls: listing its modes, setting one, streaming through
 * memory-mapped buffers, and reading or writing zoom and focus. Open checks the node and creates a
 * wake eventfd. Formats walks pixel formats, then their sizes in AddSizes, then their intervals in
 * MaxFps. SetFormat must come before Start, since it refuses while running. Start maps and queues
 * the buffers, turns streaming on and runs StreamLoop on its own thread, which hands each filled
 * buffer to the sink and queues it again. Stop wakes and joins that thread, turns streaming off
 * and frees the buffers; the destructor calls it before closing both descriptors.
 */
#include "capture/V4l2Device.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// The driver may grant another count; MapBuffers uses req.count as returned.
constexpr unsigned kBufferCount = 4;
// Only bounds each wait; StreamLoop keeps waiting after a timeout, so this is not a frame
// deadline.
constexpr int kPollTimeoutMs = 1000;

// Sizes tried inside a stepwise or continuous size range, largest last.
constexpr struct {
    int width, height;
} kCommonSizes[] = {{320, 240},  {640, 480},  {800, 600},  {960, 720},
                    {1280, 720}, {1280, 960}, {1920, 1080}};

std::uint32_t ControlId(CameraControl control) {
    return control == CameraControl::Zoom ? V4L2_CID_ZOOM_ABSOLUTE : V4L2_CID_FOCUS_ABSOLUTE;
}

// A negative int cast to unsigned becomes huge and fails the max test. Example: 1280 with min 16,
// max 1920, step 16 fits, since (1280-16)%16 == 0. Step 0 accepts any value in range.
bool FitsStep(int value, unsigned min, unsigned max, unsigned step) {
    auto v = static_cast<unsigned>(value);
    return v >= min && v <= max && (step == 0 || (v - min) % step == 0);
}

}  // namespace

// Three 32-bit layouts read as kFormatRgb32, so the mapping is not one-to-one: FourccForFormatCode
// turns kFormatRgb32 back into XBGR32 only.
int FormatCodeForFourcc(std::uint32_t fourcc) {
    switch (fourcc) {
        case V4L2_PIX_FMT_YUYV:
            return kFormatYuy2;
        case V4L2_PIX_FMT_MJPEG:
            return kFormatMjpg;
        case V4L2_PIX_FMT_BGR24:
            return kFormatRgb24;
        case V4L2_PIX_FMT_BGR32:
        case V4L2_PIX_FMT_XBGR32:
        case V4L2_PIX_FMT_ABGR32:
            return kFormatRgb32;
        default:
            return kFormatNone;
    }
}

std::uint32_t FourccForFormatCode(int code) {
    switch (code) {
        case kFormatYuy2:
            return V4L2_PIX_FMT_YUYV;
        case kFormatMjpg:
            return V4L2_PIX_FMT_MJPEG;
        case kFormatRgb24:
            return V4L2_PIX_FMT_BGR24;
        case kFormatRgb32:
            return V4L2_PIX_FMT_XBGR32;
        default:
            return 0;
    }
}

std::unique_ptr<V4l2Device> V4l2Device::Open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    v4l2_capability cap{};
    std::uint32_t caps = 0;
    if (ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
        caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    }
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        ::close(fd);
        return nullptr;
    }
    // The eventfd exists from opening on, so Stop always has one to write. Failing to create it
    // closes the node.
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<V4l2Device>(new V4l2Device(fd, wakeFd));
}

V4l2Device::V4l2Device(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

V4l2Device::~V4l2Device() {
    Stop();
    ::close(wakeFd_);
    ::close(fd_);
}

int V4l2Device::Ioctl(unsigned long request, void* arg) const {
    int r;
    // Retries calls cut short by a signal; any other failure returns -1 with errno left for the
    // caller.
    do {
        r = ioctl(fd_, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

int V4l2Device::MaxFps(std::uint32_t fourcc, int width, int height) const {
    v4l2_frmivalenum ival{};
    ival.pixel_format = fourcc;
    ival.width = static_cast<std::uint32_t>(width);
    ival.height = static_cast<std::uint32_t>(height);
    int best = 0;
    // The rate is denominator over numerator, by integer division. For example, 1/30 gives 30 and
    // 1001/30000 gives 29. The loop ends at the first index the driver rejects.
    for (ival.index = 0; Ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0; ++ival.index) {
        // Discrete lists give every interval; a range gives its shortest first.
        const v4l2_fract& f =
            ival.type == V4L2_FRMIVAL_TYPE_DISCRETE ? ival.discrete : ival.stepwise.min;
        if (f.numerator > 0) {
            best = std::max(best, static_cast<int>(f.denominator / f.numerator));
        }
        // A stepwise or continuous entry is the only one at index 0, so nothing follows it.
        if (ival.type != V4L2_FRMIVAL_TYPE_DISCRETE) {
            break;
        }
    }
    return best;
}

void V4l2Device::AddSizes(std::uint32_t fourcc, int code, std::vector<StreamFormat>& out) const {
    v4l2_frmsizeenum size{};
    size.pixel_format = fourcc;
    for (size.index = 0; Ioctl(VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            int w = static_cast<int>(size.discrete.width);
            int h = static_cast<int>(size.discrete.height);
            out.push_back({code, w, h, MaxFps(fourcc, w, h)});
            continue;
        }
        // A size range: offer the common sizes it holds, then its largest.
        const v4l2_frmsize_stepwise& s = size.stepwise;
        // Example: a range 16..1920 by 8 wide and 16..1080 by 8 high yields 320x240 through
        // 1280x960. It skips 1920x1080 here as the maximum, then adds it once below.
        for (const auto& c : kCommonSizes) {
            if (FitsStep(c.width, s.min_width, s.max_width, s.step_width) &&
                FitsStep(c.height, s.min_height, s.max_height, s.step_height) &&
                (c.width != static_cast<int>(s.max_width) ||
                 c.height != static_cast<int>(s.max_height))) {
                out.push_back({code, c.width, c.height, MaxFps(fourcc, c.width, c.height)});
            }
        }
        int w = static_cast<int>(s.max_width);
        int h = static_cast<int>(s.max_height);
        out.push_back({code, w, h, MaxFps(fourcc, w, h)});
        break;
    }
}

std::vector<StreamFormat> V4l2Device::Formats() {
    std::vector<StreamFormat> formats;
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0; Ioctl(VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
        int code = FormatCodeForFourcc(desc.pixelformat);
        if (code == kFormatNone) {
            // An unconvertible format still yields one zero-sized kFormatNone entry. SetFormat
            // refuses that code, since it has no fourcc.
            formats.push_back({kFormatNone, 0, 0, 0});
            continue;
        }
        AddSizes(desc.pixelformat, code, formats);
    }
    return formats;
}

bool V4l2Device::CurrentFormat(StreamFormat& format) {
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(VIDIOC_G_FMT, &fmt) != 0) {
        return false;
    }
    format.code = FormatCodeForFourcc(fmt.fmt.pix.pixelformat);
    format.width = static_cast<int>(fmt.fmt.pix.width);
    format.height = static_cast<int>(fmt.fmt.pix.height);
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // f refers into parm, so it reads what G_PARM fills in. A failed call or a zero numerator
    // gives fps 0.
    const v4l2_fract& f = parm.parm.capture.timeperframe;
    format.fps = Ioctl(VIDIOC_G_PARM, &parm) == 0 && f.numerator > 0
                     ? static_cast<int>(f.denominator / f.numerator)
                     : 0;
    return true;
}

bool V4l2Device::SetFormat(const StreamFormat& format) {
    std::uint32_t fourcc = FourccForFormatCode(format.code);
    // V4L2 drivers refuse format changes while buffers are allocated, so a running stream is
    // refused here first.
    if (fourcc == 0 || format.width <= 0 || format.height <= 0 || running_) {
        return false;
    }
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.pixelformat = fourcc;
    fmt.fmt.pix.width = static_cast<std::uint32_t>(format.width);
    fmt.fmt.pix.height = static_cast<std::uint32_t>(format.height);
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    // S_FMT may adjust the request to the nearest mode the driver has. Any change of format or
    // size counts as failure, so the caller never streams a mode other than the one chosen.
    if (Ioctl(VIDIOC_S_FMT, &fmt) != 0 ||
        FormatCodeForFourcc(fmt.fmt.pix.pixelformat) != format.code ||
        static_cast<int>(fmt.fmt.pix.width) != format.width ||
        static_cast<int>(fmt.fmt.pix.height) != format.height) {
        return false;
    }
    if (format.fps > 0) {
        // A driver may fall back to a slow default rate after a format
        // change; ask for the listed one. Refusal is not an error.
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe = {1, static_cast<std::uint32_t>(format.fps)};
        Ioctl(VIDIOC_S_PARM, &parm);
    }
    return true;
}

bool V4l2Device::MapBuffers() {
    v4l2_requestbuffers req{};
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver may grant fewer buffers than asked; none granted is failure.
    if (Ioctl(VIDIOC_REQBUFS, &req) != 0 || req.count == 0) {
        return false;
    }
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (Ioctl(VIDIOC_QUERYBUF, &buf) != 0) {
            return false;
        }
        // Maps the driver's buffer at the offset QUERYBUF returned, shared so frames the driver
        // writes are visible here.
        void* start =
            mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
        if (start == MAP_FAILED) {
            return false;
        }
        // Stored before QBUF, so a failure after mapping still leaves the mapping for UnmapBuffers
        // to release.
        buffers_.push_back({start, buf.length});
        if (Ioctl(VIDIOC_QBUF, &buf) != 0) {
            return false;
        }
    }
    return true;
}

void V4l2Device::UnmapBuffers() {
    for (const Buffer& b : buffers_) {
        munmap(b.start, b.length);
    }
    buffers_.clear();
    v4l2_requestbuffers req{};
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    Ioctl(VIDIOC_REQBUFS, &req);  // count 0 frees the driver's buffers
}

bool V4l2Device::Start(FrameSink sink) {
    // A joinable thread also means a stream that ended by itself and has not been stopped; Stop
    // must run before Start again.
    if (running_ || thread_.joinable() || !sink) {
        return false;
    }
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(VIDIOC_G_FMT, &fmt) != 0) {
        return false;
    }
    // The format is read back from the node rather than taken from SetFormat. bytesperline gives
    // the stride, including any padding the driver adds.
    frameTemplate_ = RawFrame{};
    frameTemplate_.code = FormatCodeForFourcc(fmt.fmt.pix.pixelformat);
    frameTemplate_.width = static_cast<int>(fmt.fmt.pix.width);
    frameTemplate_.height = static_cast<int>(fmt.fmt.pix.height);
    frameTemplate_.stride = static_cast<int>(fmt.fmt.pix.bytesperline);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // On failure, UnmapBuffers also releases buffers mapped before the failing step.
    if (!MapBuffers() || Ioctl(VIDIOC_STREAMON, &type) != 0) {
        UnmapBuffers();
        return false;
    }
    // The sink and flags are set before the thread starts, so StreamLoop sees them from its first
    // pass.
    sink_ = std::move(sink);
    streamEnded_ = false;
    running_ = true;
    thread_ = std::thread(&V4l2Device::StreamLoop, this);
    return true;
}

void V4l2Device::StreamLoop() {
    while (running_) {
        // Waiting on the wake eventfd too lets Stop end the wait without sitting out the timeout.
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int r = poll(fds, 2, kPollTimeoutMs);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0 || (fds[1].revents & POLLIN)) {
            break;
        }
        if (r == 0) {
            continue;  // a slow camera; Stop() wakes us through wakeFd_
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            std::printf("%s:%d stream error, device gone or failing\n", "V4l2Device::StreamLoop",
                        __LINE__);
            break;
        }
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(VIDIOC_DQBUF, &buf) != 0) {
            // With O_NONBLOCK, readiness may still find no filled buffer; EAGAIN is retried.
            if (errno == EAGAIN) {
                continue;
            }
            std::printf("%s:%d DQBUF errno %d\n", "V4l2Device::StreamLoop", __LINE__, errno);
            break;
        }
        // Error-flagged, empty or oversized frames are not delivered, but their buffer is still
        // queued again below.
        if (buf.index < buffers_.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR) &&
            buf.bytesused > 0 && buf.bytesused <= buffers_[buf.index].length) {
            RawFrame frame = frameTemplate_;
            frame.data = static_cast<const std::uint8_t*>(buffers_[buf.index].start);
            frame.bytes = buf.bytesused;
            // The sink runs on the streaming thread. frame.data points into the mapped buffer,
            // which stays valid only until QBUF hands it back to the driver.
            sink_(frame);
        }
        if (Ioctl(VIDIOC_QBUF, &buf) != 0) {
            std::printf("%s:%d QBUF errno %d\n", "V4l2Device::StreamLoop", __LINE__, errno);
            break;
        }
    }
    // Set on every exit path, so Streaming() turns false once the loop ends by itself, before any
    // Stop.
    streamEnded_ = true;
}

void V4l2Device::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    // Clearing running_ before the eventfd write makes the loop leave whether it is waiting in
    // poll or about to check the flag.
    running_ = false;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
    thread_.join();
    std::uint64_t drained;
    // Reading the count back clears the eventfd, so a later Start does not see a stale wake.
    [[maybe_unused]] ssize_t m = read(wakeFd_, &drained, sizeof drained);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Streaming is turned off and buffers freed only after the join, so the thread no longer
    // touches them.
    Ioctl(VIDIOC_STREAMOFF, &type);
    UnmapBuffers();
    sink_ = nullptr;
}

bool V4l2Device::ReadControl(CameraControl control, int& value) {
    v4l2_control ctrl{};
    ctrl.id = ControlId(control);
    if (Ioctl(VIDIOC_G_CTRL, &ctrl) != 0) {
        return false;
    }
    value = ctrl.value;
    return true;
}

bool V4l2Device::WriteControl(CameraControl control, int value) {
    v4l2_control ctrl{};
    ctrl.id = ControlId(control);
    ctrl.value = value;
    return Ioctl(VIDIOC_S_CTRL, &ctrl) == 0;
}
