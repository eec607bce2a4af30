/*
 * Runs a loopback TCP server on a port the system picks, with one thread that accepts connections
 * until the destructor sets the stop flag. In answer mode it reads each request head, sends the
 * fixed bytes and closes; in silent mode it keeps each connection open, unanswered, until the
 * thread ends. The destructor joins the thread before closing the listener.
 */
#include "tests/ext/ml_camera/CannedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

CannedServer::CannedServer(std::string answer, Mode mode)
    : answer_(std::move(answer)), mode_(mode) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed sin_port asks bind for any free port, and getsockname reads it back; if any step
    // fails, port_ stays 0.
    if (listener_ >= 0 &&
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener_, 8) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
    thread_ = std::thread(&CannedServer::Serve, this);
}

CannedServer::~CannedServer() {
    stop_ = true;
    thread_.join();
    if (listener_ >= 0) {
        close(listener_);
    }
}

void CannedServer::Serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms poll bounds how long the destructor waits before the thread sees the stop
        // flag.
        if (poll(&p, 1, 20) <= 0) {
            continue;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        if (mode_ == Mode::Silent) {
            // Kept open rather than closed, so the client meets a connection that never speaks;
            // these are closed only after the loop.
            silent_.push_back(client);
            continue;
        }
        // Read the request head (the client sends it at once), then answer.
        std::string request;
        char buffer[1024];
        pollfd c{client, POLLIN, 0};
        while (request.find("\r\n\r\n") == std::string::npos && poll(&c, 1, 1000) > 0) {
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        // MSG_NOSIGNAL stops a client that has already hung up from raising SIGPIPE in the test
        // program.
        send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        close(client);
    }
    for (const int fd : silent_) {
        close(fd);
    }
}
