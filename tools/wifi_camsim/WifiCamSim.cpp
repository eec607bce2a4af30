// wifi_camsim: a WiFi camera on 127.0.0.1 for tests and demonstrations. It
// serves the moving test pattern as an MJPEG stream (multipart/x-mixed-replace)
// to any number of clients and answers the key and device-value requests of
// the camera library. SIGUSR1 and SIGUSR2 press the picture and record keys;
// each press is reported once. Test controls damage one client's stream at a
// given picture number (counted from 1 on each connection).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tools/wifi_camsim/SimPictures.h"

namespace {

using Clock = std::chrono::steady_clock;

// The multipart boundary; each part is introduced by "--" followed by this text.
constexpr const char* kBoundary = "camsim";
constexpr std::size_t kOversize = 2 * 1024 * 1024 + 4096;  // beyond the library's buffer
// Value ids of the /value requests: the first reads the brightness level, the second sets it, the
// third reads the --mode option.
constexpr int kBrightnessLevel = 4117;
constexpr int kSetBrightnessLevel = 4160;
constexpr int kCameraMode = 4164;

struct Size {
    int width = 0;
    int height = 0;
};

// Command-line settings, read once in main and shared read-only, by reference, with every client
// thread.
struct Options {
    int port = 8080;
    std::string portFile;
    Size size{1280, 720};
    int fps = 30;
    Subsampling subsampling = Subsampling::k422;
    int quality = 85;
    int mode = 0;
    // Test controls: picture numbers of one connection; 0 = never.
    std::uint32_t resizeAt = 0;
    Size resizeTo;
    std::uint32_t stallAt = 0;
    int stallMs = -1;  // -1: until the client goes
    std::uint32_t dropAt = 0;
    std::uint32_t oversizeAt = 0;
    std::uint32_t truncateAt = 0;
    std::uint32_t hugeAt = 0;
    std::uint32_t undecodableFrom = 0;  // this picture and every later one
};

// The key press waiting to be reported: 0 for none, 1 from SIGUSR1, 2 from SIGUSR2; a second
// signal that comes before a /key request replaces the first.
std::atomic<int> gPendingKey{0};
// Set by SIGTERM or SIGINT; every waiting loop polls in short steps so that it notices this flag.
std::atomic<bool> gQuit{false};
// The camera's brightness level, 0 to 100, shared by all connections; each picture reads it when
// it is made, so a set changes the next picture of every stream.
std::atomic<int> gBrightness{60};

// Only stores to the atomics above; every signal that reaches it other than SIGUSR1 and SIGUSR2
// asks the process to end.
void OnSignal(int signal) {
    if (signal == SIGUSR1) {
        gPendingKey = 1;
    } else if (signal == SIGUSR2) {
        gPendingKey = 2;
    } else {
        gQuit = true;
    }
}

// Exits with status 2, so the checks below need no return path for bad input.
[[noreturn]] void Usage(const char* problem) {
    std::fprintf(stderr,
                 "wifi_camsim: %s\n"
                 "usage: wifi_camsim [--port N] [--port-file F] [--size WxH] [--fps N]\n"
                 "  [--subsampling 420|422|444] [--quality Q] [--mode N]\n"
                 "  test controls, by picture number of a connection:\n"
                 "  [--resize-at N:WxH] [--stall-at N[:MS]] [--drop-at N]\n"
                 "  [--oversize-at N] [--truncate-at N] [--huge-at N]\n"
                 "  [--undecodable-from N]\n",
                 problem);
    std::exit(2);
}

// The whole text must be a decimal number within [low, high]: "12a", "" and, for a 16-to-8192
// range, "99999" all end in Usage.
int Number(std::string_view text, int low, int high) {
    const std::string copy(text);
    char* end = nullptr;
    const long value = std::strtol(copy.c_str(), &end, 10);
    if (copy.empty() || *end != '\0' || value < low || value > high) {
        Usage(("bad number: " + copy).c_str());
    }
    return static_cast<int>(value);
}

// A text without 'x' ends in Usage; each side is checked for 16 to 8192 and then rounded down to
// even, so 1281x721 becomes 1280x720.
Size ParseSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        Usage("size is WxH");
    }
    // Even sides suit every subsampling.
    return {Number(text.substr(0, x), 16, 8192) & ~1, Number(text.substr(x + 1), 16, 8192) & ~1};
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // Every option takes its value from the next argument; an option given last, without one,
        // ends in Usage.
        if (i + 1 >= argc) {
            Usage("an option lacks its value");
        }
        const std::string_view value = argv[++i];
        // `first` and `second` split the value at its first colon; without a colon, `first` is the
        // whole value and `second` is empty, so "--resize-at 5" fails in ParseSize while
        // "--stall-at 5" stalls until the client goes.
        const std::size_t colon = value.find(':');
        const std::string_view first = value.substr(0, colon);
        const std::string_view second =
            colon == std::string_view::npos ? std::string_view{} : value.substr(colon + 1);
        if (name == "--port") {
            // Port 0 is accepted; main then reads back whichever port bind was given.
            o.port = Number(value, 0, 65535);
        } else if (name == "--port-file") {
            o.portFile = value;
        } else if (name == "--size") {
            o.size = ParseSize(value);
        } else if (name == "--fps") {
            o.fps = Number(value, 1, 120);
        } else if (name == "--subsampling") {
            if (value == "420") {
                o.subsampling = Subsampling::k420;
            } else if (value == "422") {
                o.subsampling = Subsampling::k422;
            } else if (value == "444") {
                o.subsampling = Subsampling::k444;
            } else {
                Usage("subsampling is 420, 422 or 444");
            }
        } else if (name == "--quality") {
            o.quality = Number(value, 1, 100);
        } else if (name == "--mode") {
            o.mode = Number(value, -1000, 1000);
        } else if (name == "--resize-at") {
            // A picture number must be at least 1, since 0 in Options means never and numbering
            // starts at 1.
            o.resizeAt = static_cast<std::uint32_t>(Number(first, 1, 1 << 30));
            o.resizeTo = ParseSize(second);
        } else if (name == "--stall-at") {
            o.stallAt = static_cast<std::uint32_t>(Number(first, 1, 1 << 30));
            o.stallMs = second.empty() ? -1 : Number(second, 0, 1 << 30);
        } else if (name == "--drop-at") {
            o.dropAt = static_cast<std::uint32_t>(Number(value, 1, 1 << 30));
        } else if (name == "--oversize-at") {
            o.oversizeAt = static_cast<std::uint32_t>(Number(value, 1, 1 << 30));
        } else if (name == "--truncate-at") {
            o.truncateAt = static_cast<std::uint32_t>(Number(value, 1, 1 << 30));
        } else if (name == "--huge-at") {
            o.hugeAt = static_cast<std::uint32_t>(Number(value, 1, 1 << 30));
        } else if (name == "--undecodable-from") {
            o.undecodableFrom = static_cast<std::uint32_t>(Number(value, 1, 1 << 30));
        } else {
            Usage(("unknown option " + std::string(name)).c_str());
        }
    }
    return o;
}

bool SendAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE,
        // which would end the process.
        const ssize_t sent = send(fd, p, size, MSG_NOSIGNAL);
        // The handlers are installed without SA_RESTART, so a key signal can interrupt send; that
        // send is retried, while any other error or a zero count gives up.
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        p += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

void Answer(int fd, int status, const std::string& body) {
    // Any status other than 200 is labelled Not Found; a failed send is not reported, because the
    // caller closes the socket in either case.
    const std::string head =
        "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
        "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    SendAll(fd, (head + body).data(), head.size() + body.size());
}

// Waits `ms` (forever for -1) or until the client closes; false when it closed.
bool Stall(int fd, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    // Polls in 50 ms steps so that a quit is noticed; with ms at -1 the deadline is never
    // consulted.
    while (!gQuit && (ms < 0 || Clock::now() < until)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char byte;
            // A read of 0 bytes means the client closed; any bytes it sends meanwhile are read and
            // discarded, one per step.
            if (recv(fd, &byte, 1, MSG_DONTWAIT) == 0) {
                return false;
            }
        }
    }
    // Reached on timeout or on quit; a quit returns false so that the stream ends too.
    return !gQuit;
}

// Sends the stream head, then one part per picture numbered from 1, until a send fails, a drop or
// a stall ends it, or the process quits; ServeClient closes the socket afterwards.
void ServeStream(int fd, const Options& o) {
    const std::string head = std::string("HTTP/1.1 200 OK\r\n") +
                             "Content-Type: multipart/x-mixed-replace; boundary=" + kBoundary +
                             "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n";
    if (!SendAll(fd, head.data(), head.size())) {
        return;
    }
    // One encoder per connection, since each connection runs on its own thread.
    SimPictures pictures(o.subsampling, o.quality);
    // Integer microseconds: 30 fps gives 33333 µs.
    const auto interval = std::chrono::microseconds(1000000 / o.fps);
    auto next = Clock::now();
    for (std::uint32_t n = 1; !gQuit; ++n) {
        std::this_thread::sleep_until(next);
        // Advancing from the previous target rather than from now keeps the rate steady however
        // long encoding takes.
        next += interval;
        // The connection ends before picture dropAt is sent, so the client has received dropAt - 1
        // pictures.
        if (n == o.dropAt) {
            return;
        }
        if (n == o.stallAt) {
            if (!Stall(fd, o.stallMs)) {
                return;
            }
            // Restarts the schedule after the stall so that the missed pictures are not sent in a
            // burst.
            next = Clock::now();
        }
        // From resizeAt on, every picture has the new size.
        const Size size = o.resizeAt != 0 && n >= o.resizeAt ? o.resizeTo : o.size;
        std::vector<std::uint8_t> jpeg = pictures.Make(n, size.width, size.height, gBrightness);
        // At most one damage per picture, in this order of precedence: truncation, then a false
        // huge size (also every picture from undecodableFrom on), then padding.
        if (n == o.truncateAt) {
            Truncate(jpeg);
        } else if (n == o.hugeAt || (o.undecodableFrom != 0 && n >= o.undecodableFrom)) {
            ClaimHugeSize(jpeg);
        } else if (n == o.oversizeAt) {
            PadBeyond(jpeg, kOversize);
        }
        // Each part is the boundary line, the type and exact length, a blank line, the JPEG, and a
        // closing CRLF before the next boundary.
        const std::string partHead =
            std::string("--") + kBoundary +
            "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
            "\r\n\r\n";
        if (!SendAll(fd, partHead.data(), partHead.size()) ||
            !SendAll(fd, jpeg.data(), jpeg.size()) || !SendAll(fd, "\r\n", 2)) {
            return;
        }
    }
}

// "/value?id=N" or "/value?id=N&set=V".
void AnswerValue(int fd, std::string_view query, const Options& o) {
    // `query` is what follows "/value?id="; the id is the text before "&set=", or all of it when
    // there is none.
    const std::size_t amp = query.find("&set=");
    const std::string_view id = query.substr(0, amp);
    char* end = nullptr;
    const std::string idText(id);
    const long which = std::strtol(idText.c_str(), &end, 10);
    if (idText.empty() || *end != '\0') {
        Answer(fd, 404, "");
    } else if (amp != std::string_view::npos && which == kSetBrightnessLevel) {
        const std::string valueText(query.substr(amp + 5));
        const long value = std::strtol(valueText.c_str(), &end, 10);
        // The value must be a whole decimal number from 0 to 100; "75" sets the level to 75 and
        // echoes "75".
        if (valueText.empty() || *end != '\0' || value < 0 || value > 100) {
            Answer(fd, 404, "");
            return;
        }
        gBrightness = static_cast<int>(value);
        Answer(fd, 200, std::to_string(value));
    } else if (amp == std::string_view::npos && which == kBrightnessLevel) {
        Answer(fd, 200, std::to_string(gBrightness.load()));
    } else if (amp == std::string_view::npos && which == kCameraMode) {
        Answer(fd, 200, std::to_string(o.mode));
    } else {
        Answer(fd, 404, "");
    }
}

// Handles one connection on its own detached thread and closes `fd` on every path.
void ServeClient(int fd, const Options& o) {
    // The request head, within 2 s.
    std::string request;
    const auto until = Clock::now() + std::chrono::seconds(2);
    // Reads until the blank line that ends the head, or until 8192 bytes have come without one, in
    // which case the request is parsed as it stands.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
        pollfd p{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        char buffer[1024];
        ssize_t got = 0;
        // The 2 s deadline covers the whole head, not each read; a timeout, an error or a close
        // ends the connection without an answer.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
            (got = recv(fd, buffer, sizeof buffer, 0)) <= 0) {
            close(fd);
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // The path runs from index 4, just after "GET ", to the next space; any other method, or a
    // line without that space, leaves it empty and gets 404.
    const std::size_t pathEnd = request.find(' ', 4);
    const std::string path = request.rfind("GET ", 0) == 0 && pathEnd != std::string::npos
                                 ? request.substr(4, pathEnd - 4)
                                 : "";
    // Paths must match exactly, so "/stream?x" gets 404; only /value carries a query.
    if (path == "/stream") {
        ServeStream(fd, o);
    } else if (path == "/key") {
        // exchange(0) hands over the pending key and clears it in one step, so two requests cannot
        // both report the same press.
        Answer(fd, 200, std::to_string(gPendingKey.exchange(0)));
    } else if (path.rfind("/value?id=", 0) == 0) {
        AnswerValue(fd, std::string_view(path).substr(10), o);
    } else {
        Answer(fd, 404, "");
    }
    close(fd);
}

void WritePortFile(const std::string& path, int port) {
    // Written whole, then renamed, so a reader never sees half a number.
    const std::string temporary = path + ".tmp";
    // The temporary stream is flushed and closed at the end of this statement, before the rename.
    std::ofstream(temporary) << port << "\n";
    // A port file that cannot be put in place ends the process before it serves anything.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror("wifi_camsim: port file");
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);

    // Value-initialised, so sa_flags is 0 and SA_RESTART is not set, which is why blocking calls
    // can return EINTR.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGUSR1, SIGUSR2, SIGTERM, SIGINT}) {
        sigaction(s, &action, nullptr);
    }

    // SOCK_CLOEXEC on the listener and on every accepted socket keeps them out of any program
    // started through exec.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // Lets a restarted simulator bind the same port while connections from the previous run
    // linger.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(options.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
    socklen_t length = sizeof address;
    // A failed socket makes the chain fail at bind; getsockname fills `address` with the port
    // actually bound, which is needed when --port is 0.
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("wifi_camsim: listen");
        return 1;
    }
    const int port = ntohs(address.sin_port);
    // The port file is written only after listen, so a reader that finds it can connect straight
    // away.
    if (!options.portFile.empty()) {
        WritePortFile(options.portFile, port);
    }
    std::fprintf(stderr, "wifi_camsim: serving on 127.0.0.1:%d\n", port);

    while (!gQuit) {
        pollfd p{listener, POLLIN, 0};
        // Polling in 200 ms steps lets the loop see gQuit; a signal that interrupts poll also just
        // loops.
        if (poll(&p, 1, 200) <= 0) {
            continue;
        }
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            // `options` lives in main's frame until _Exit, so the reference each thread holds
            // stays valid; std::cref keeps std::thread from copying it.
            std::thread(ServeClient, client, std::cref(options)).detach();
        }
    }
    // Client threads may still be sending: end without running destructors
    // under them.
    std::_Exit(0);
}
