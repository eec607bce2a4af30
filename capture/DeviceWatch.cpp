/*
 * Reports, without blocking, whether a videoN capture node has been added since the last check.
 * The constructor picks one source. When the folder is /dev and udev's control socket exists, it
 * uses a udev netlink monitor filtered to video4linux; otherwise it uses a non-blocking inotify
 * watch on the folder, and Active is false if both fail. TakeArrival drains every pending event of
 * that source and ORs together the ones naming an added video node, so several arrivals between
 * two calls give a single true.
 */
#include "capture/DeviceWatch.h"

#include <libudev.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// udev's control socket exists while its daemon runs; without the daemon
// its monitor never reports anything.
constexpr char kUdevRunning[] = "/run/udev/control";

// "videoN": a capture node's name (the number may have any length).
bool IsVideoNode(const char* name) {
    // name[5] == '\0' rejects a bare "video"; "video0" and "video12" pass, while "video0p" or
    // "videoX" fail in the digit loop.
    if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0') {
        return false;
    }
    for (const char* c = name + 5; *c != '\0'; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

DeviceWatch::DeviceWatch(const std::string& nodeFolder) {
    std::error_code ec;
    // Any folder other than /dev goes straight to inotify.
    if (nodeFolder == "/dev" && std::filesystem::exists(kUdevRunning, ec)) {
        udev_ = udev_new();
        monitor_ = udev_ ? udev_monitor_new_from_netlink(udev_, "udev") : nullptr;
        if (monitor_ && (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "video4linux",
                                                                         nullptr) < 0 ||
                         udev_monitor_enable_receiving(monitor_) < 0)) {
            // udev_monitor_unref returns null here, so a monitor that could not be filtered or
            // enabled falls through to inotify; udev_ stays held and the destructor frees it.
            monitor_ = udev_monitor_unref(monitor_);
        }
        if (monitor_) {
            return;
        }
    }
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // IN_ATTRIB too: a node is made first and given its permissions after.
    if (inotify_ >= 0 &&
        inotify_add_watch(inotify_, nodeFolder.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0) {
        ::close(inotify_);
        inotify_ = -1;
    }
}

DeviceWatch::~DeviceWatch() {
    if (monitor_) {
        udev_monitor_unref(monitor_);
    }
    if (udev_) {
        udev_unref(udev_);
    }
    if (inotify_ >= 0) {
        ::close(inotify_);
    }
}

bool DeviceWatch::TakeArrival() {
    return monitor_ ? TakeUdevArrival() : inotify_ >= 0 && TakeInotifyArrival();
}

bool DeviceWatch::TakeUdevArrival() {
    bool arrived = false;
    pollfd ready{udev_monitor_get_fd(monitor_), POLLIN, 0};
    // A zero timeout ends the loop as soon as the socket is empty; only "add" actions count, so
    // removals and changes are read and dropped.
    while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device) {
            break;
        }
        const char* action = udev_device_get_action(device);
        const char* name = udev_device_get_sysname(device);
        arrived |= action && std::strcmp(action, "add") == 0 && name && IsVideoNode(name);
        udev_device_unref(device);
    }
    return arrived;
}

bool DeviceWatch::TakeInotifyArrival() {
    bool arrived = false;
    // The buffer is aligned for the event header; the outer loop reads again until the
    // non-blocking descriptor has nothing left.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n <= 0) {
            break;  // EAGAIN: nothing more waiting
        }
        // Events vary in length: each header is followed by len name bytes, so the next event
        // starts sizeof(inotify_event) + len further on. An event with len 0 has no name and never
        // counts.
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            arrived |= event->len > 0 && IsVideoNode(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return arrived;
}
