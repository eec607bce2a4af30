/*
 * Starts camera server processes for the tests and ends them. Each NetworkCamera owns one child
 * pid and the port that child serves on. The factories launch a program with StartProgram and wait
 * up to kStartLimit for it to be ready: Simulator by reading the port the simulator writes to a
 * file, Ffmpeg and Rtsp by asking ss whether the port is listening. On failure they Kill the child
 * and return an object with pid_ -1. Moving hands the pid over, so only one object ends a given
 * process.
 */
#include "tests/common/NetworkCamera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "tests/common/ToolRunner.h"
#include "tests/common/WaitFor.h"

namespace {

// Starting a process on a loaded machine can take a while.
constexpr auto kStartLimit = std::chrono::seconds(15);

}  // namespace

// The moved-from object gets pid -1, so its destructor kills nothing.
NetworkCamera::NetworkCamera(NetworkCamera&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), port_(other.port_) {}

NetworkCamera& NetworkCamera::operator=(NetworkCamera&& other) noexcept {
    if (this != &other) {
        // The process this object already held is ended before it takes over the other's.
        Kill();
        pid_ = std::exchange(other.pid_, -1);
        port_ = other.port_;
    }
    return *this;
}

NetworkCamera NetworkCamera::Simulator(const std::string& program,
                                       const std::vector<std::string>& arguments, int port) {
    // mkdtemp rewrites the XXXXXX of this array in place.
    char folder[] = "/tmp/orvex-camsim-XXXXXX";
    NetworkCamera camera;
    if (mkdtemp(folder) == nullptr) {
        return camera;
    }
    const std::string portFile = std::string(folder) + "/port";
    std::vector<std::string> argv = {program, "--port", std::to_string(port), "--port-file",
                                     portFile};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    camera.pid_ = StartProgram(argv);
    int listening = 0;
    const bool started = camera.pid_ > 0 && WaitFor(
                                                [&] {
                                                    // While the simulator starts, the file may be
                                                    // missing or still empty; the failed read leaves
                                                    // listening at 0, so the wait goes on.
                                                    std::ifstream(portFile) >> listening;
                                                    return listening > 0;
                                                },
                                                kStartLimit);
    // The folder is removed whether or not the start worked, since the port has already been read.
    std::filesystem::remove_all(folder);
    if (!started) {
        camera.Kill();
        return camera;
    }
    camera.port_ = listening;
    return camera;
}

NetworkCamera NetworkCamera::Ffmpeg(const std::string& size, const std::string& pixelFormat,
                                    bool multipartType, int rate) {
    NetworkCamera camera;
    camera.port_ = FreeLocalPort();
    std::vector<std::string> argv = {
        "ffmpeg",       "-nostdin",
        "-hide_banner", "-loglevel",
        "error",        "-re",
        "-f",           "lavfi",
        "-i",           "testsrc2=size=" + size + ":rate=" + std::to_string(rate),
        "-c:v",         "mjpeg",
        "-pix_fmt",     pixelFormat,
        "-f",           "mpjpeg"};
    if (multipartType) {
        // Without this option, ffmpeg sends its default content type for mpjpeg.
        argv.insert(argv.end(), {"-content_type", "multipart/x-mixed-replace;boundary=ffmpeg"});
    }
    argv.insert(argv.end(),
                {"-listen", "1", "http://127.0.0.1:" + std::to_string(camera.port_) + "/stream"});
    camera.pid_ = StartProgram(argv);
    if (camera.pid_ <= 0 || !WaitFor([&] { return IsListening(camera.port_); }, kStartLimit)) {
        camera.Kill();
    }
    return camera;
}

NetworkCamera NetworkCamera::Rtsp(const std::string& script, int rate, int port) {
    NetworkCamera camera;
    camera.port_ = port != 0 ? port : FreeLocalPort();
    // Debian's Python, which has the GStreamer bindings (python3-gi).
    camera.pid_ = StartProgram(
        {"/usr/bin/python3", script, std::to_string(camera.port_), std::to_string(rate)});
    int status = 0;
    bool exited = false;
    // exited stays true once the child has been reaped, so waitpid is not asked again. A script
    // that exits, for example when the RTSP server is not installed, ends the wait early.
    const auto ready = [&] {
        exited = exited || waitpid(camera.pid_, &status, WNOHANG) == camera.pid_;
        return exited || IsListening(camera.port_);
    };
    if (camera.pid_ <= 0 || !WaitFor(ready, kStartLimit) || exited) {
        if (exited) {
            // The pid is cleared so Kill does not signal a process that has already been reaped,
            // whose pid may have been reused.
            camera.pid_ = -1;  // already reaped
        }
        camera.Kill();
    }
    return camera;
}

void NetworkCamera::Kill() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    int status = 0;
    // The process gets 5 s to exit after SIGTERM, then SIGKILL and a blocking waitpid.
    if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) != 0; }, std::chrono::seconds(5))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

// Binding to port 0 lets the kernel choose a port, and getsockname reads it back. Returns 0 when
// socket, bind or getsockname fails. The socket is closed before returning, so the port is free
// again for the caller.
int FreeLocalPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        close(fd);
    }
    return port;
}

bool IsListening(int port) {
    const ToolResult ss = RunTool({"ss", "-ltnH", "sport = :" + std::to_string(port)});
    return ss.exitCode == 0 &&
           ss.output.find("127.0.0.1:" + std::to_string(port)) != std::string::npos;
}
