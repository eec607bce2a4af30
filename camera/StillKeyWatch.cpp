/*
 * Watches a camera's still button without a thread of its own. Open uses the first event node that
 * opens; Watch puts a QSocketNotifier on it in the owning thread's event loop. OnReadable drains
 * the node, feeds the bytes to a StillKeyDecoder and runs the callback once per counted press.
 * Close drops the notifier before closing the descriptor.
 */
#include "camera/StillKeyWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>

StillKeyWatch::StillKeyWatch(std::function<void()> pressed, QObject* parent)
    : QObject(parent), pressed_(std::move(pressed)) {}

StillKeyWatch::~StillKeyWatch() {
    Close();
}

bool StillKeyWatch::Open(const std::string& videoPath, const std::string& sysRoot,
                         const std::string& devRoot) {
    Close();
    for (const std::string& node : FindStillKeyNodes(sysRoot, devRoot, videoPath)) {
        // Non-blocking so OnReadable can drain until EAGAIN without stalling the interface thread.
        const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            std::printf("%s:%d still-image button %s\n", "StillKeyWatch::Open", __LINE__,
                        node.c_str());
            Watch(fd);
            return true;
        }
    }
    return false;
}

void StillKeyWatch::Watch(int fd) {
    Close();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    fd_ = fd;
    // A fresh decoder drops any partial record left from the previous descriptor.
    decoder_ = StillKeyDecoder();
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

void StillKeyWatch::Close() {
    // The notifier goes first so it no longer watches the descriptor once it is closed.
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void StillKeyWatch::OnReadable() {
    int presses = 0;
    unsigned char bytes[1024];
    for (;;) {
        const ssize_t count = ::read(fd_, bytes, sizeof bytes);
        if (count > 0) {
            presses += decoder_.Feed(bytes, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of 0 is end of file; any error other than EAGAIN also ends the watch.
        if (count == 0 || errno != EAGAIN) {
            // The camera went away (or the source ended): stop watching.
            Close();
        }
        break;
    }
    // The callbacks run only after reading ends, and presses counted before a close still run
    // them.
    for (int i = 0; i < presses; ++i) {
        pressed_();
    }
}
