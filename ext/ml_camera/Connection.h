#pragma once
// TCP to the camera over IPv4 with every wait bounded: connecting, sending and
// receiving all end at a deadline, and a receive also ends when a wake-up
// descriptor becomes readable.

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ml_camera {

using Clock = std::chrono::steady_clock;
inline constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

struct CameraAddress {
    sockaddr_in socket{};
    std::string host;  // the dotted address, for the Host header
};

// "a.b.c.d" or "a.b.c.d:port" (port 1 to 65535; 80 without one). Only dotted
// IPv4 addresses are taken, so no name lookup can hold a call up.
std::optional<CameraAddress> ParseCameraAddress(const char* text);

class Connection {
  public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects within the deadline; the result is closed when that fails.
    static Connection Open(const CameraAddress& address, Clock::time_point deadline);

    bool IsOpen() const { return fd_ >= 0; }
    bool SendAll(std::string_view bytes, Clock::time_point deadline);
    // Reads what has arrived, waiting until bytes come, the peer closes, the
    // deadline passes or `wakeFd` (when not -1) becomes readable. Returns the
    // number of bytes read, 0 when the peer closed, -1 on an error, a timeout
    // or a wake-up.
    long Receive(void* buffer, std::size_t size, Clock::time_point deadline, int wakeFd = -1);

  private:
    explicit Connection(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace ml_camera
