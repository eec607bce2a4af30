#pragma once
// A server on 127.0.0.1 that answers every connection with the same bytes
// after reading the request, or accepts and stays silent: the odd cameras the
// library must survive.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CannedServer {
  public:
    enum class Mode { Answer, Silent };
    explicit CannedServer(std::string answer, Mode mode = Mode::Answer);
    ~CannedServer();
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    void Serve();

    const std::string answer_;
    const Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> silent_;  // connections held open without a word; server thread only
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
