/*
 * Gives blocking-style TCP on top of non-blocking sockets. Each operation tries the system call
 * first; when the call would block, it waits in poll() until the descriptor is ready, the deadline
 * passes or an optional wake descriptor becomes readable. PollTimeout turns a steady-clock
 * deadline into poll's millisecond argument, and WaitReady does the waiting for Open, SendAll and
 * Receive. ParseCameraAddress builds the sockaddr those connections use. A Connection owns one
 * descriptor and closes it on destruction or on move assignment.
 */
#include "ext/ml_camera/Connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>

namespace ml_camera {

namespace {

constexpr int kDefaultPort = 80;

// Milliseconds left until the deadline for poll(): -1 for none, at least 0.
int PollTimeout(Clock::time_point deadline) {
    if (deadline == kNoDeadline) {
        return -1;
    }
    // The time is rounded up, so a deadline 0.3 ms away waits 1 ms instead of returning at once
    // and spinning. A deadline that has passed gives 0, and poll then returns immediately.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Waits for `events` on fd (or for wakeFd to become readable). True when fd is ready.
bool WaitReady(int fd, short events, Clock::time_point deadline, int wakeFd = -1) {
    // Without a wake descriptor only the first entry is passed to poll.
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    for (;;) {
        const int ready = poll(fds, count, PollTimeout(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A timeout, a poll error or any event on the wake descriptor counts as not ready, even
        // when fd is ready as well.
        if (ready <= 0 || (count == 2 && fds[1].revents != 0)) {
            return false;
        }
        // Error and hang-up events also count as ready; the caller's next call on fd then reports
        // them.
        return fds[0].revents != 0;
    }
}

}  // namespace

std::optional<CameraAddress> ParseCameraAddress(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::string_view whole(text);
    const std::size_t colon = whole.find(':');
    CameraAddress address;
    // Without a colon, substr takes the whole text as the host.
    address.host = std::string(whole.substr(0, colon));
    int port = kDefaultPort;
    if (colon != std::string_view::npos) {
        const std::string_view digits = whole.substr(colon + 1);
        // At most five digits and no leading zero: "0", "080" and "123456" fail here, while
        // "99999" passes here and is refused after the loop.
        if (digits.empty() || digits.size() > 5 || digits.front() == '0') {
            return std::nullopt;
        }
        port = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            port = port * 10 + (c - '0');
        }
        if (port > 65535) {
            return std::nullopt;
        }
    }
    // inet_pton takes exactly four decimal numbers without leading zeros.
    address.socket.sin_family = AF_INET;
    address.socket.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.host.c_str(), &address.socket.sin_addr) != 1) {
        return std::nullopt;
    }
    return address;
}

Connection::~Connection() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

// The moved-from object is left holding -1, so only one object ever closes the descriptor.
Connection::Connection(Connection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Connection Connection::Open(const CameraAddress& address, Clock::time_point deadline) {
    // Non-blocking, so an absent camera costs the deadline, not the system's
    // minutes of connection retries.
    Connection connection(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!connection.IsOpen()) {
        return connection;
    }
    const int fd = connection.fd_;
    const auto* target = reinterpret_cast<const sockaddr*>(&address.socket);
    // A non-blocking connect normally fails with EINPROGRESS. The socket becoming writable ends
    // the attempt, and SO_ERROR tells whether it succeeded.
    if (connect(fd, target, sizeof address.socket) != 0) {
        int error = 0;
        socklen_t length = sizeof error;
        if (errno != EINPROGRESS || !WaitReady(fd, POLLOUT, deadline) ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            // The default Connection holds -1, and the local's destructor closes the half-made
            // socket.
            return {};
        }
    }
    return connection;
}

bool Connection::SendAll(std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a peer that has closed into an EPIPE error instead of a
        // SIGPIPE signal.
        const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitReady(fd_, POLLOUT, deadline)) {
                return false;
            }
        } else {
            // A zero-byte send or any other error ends sending.
            return false;
        }
    }
    return true;
}

long Connection::Receive(void* buffer, std::size_t size, Clock::time_point deadline, int wakeFd) {
    for (;;) {
        const ssize_t got = recv(fd_, buffer, size, 0);
        if (got >= 0) {
            return static_cast<long>(got);
        }
        if (errno == EINTR) {
            continue;
        }
        // Only a would-block error leads to waiting. Once the socket is ready, the loop tries recv
        // again.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) ||
            !WaitReady(fd_, POLLIN, deadline, wakeFd)) {
            return -1;
        }
    }
}

}  // namespace ml_camera
