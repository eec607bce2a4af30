#pragma once
// Network cameras on 127.0.0.1 for the tests, each its own process that ends
// with the object: our simulator (build/tools/wifi_camsim), ffmpeg serving
// an MJPEG stream (mpjpeg) to one client, and GStreamer's RTSP server.

#include <string>
#include <vector>

class NetworkCamera {
  public:
    NetworkCamera() = default;
    ~NetworkCamera() { Kill(); }
    NetworkCamera(NetworkCamera&& other) noexcept;
    NetworkCamera& operator=(NetworkCamera&& other) noexcept;
    NetworkCamera(const NetworkCamera&) = delete;
    NetworkCamera& operator=(const NetworkCamera&) = delete;

    // The simulator at `program` with `arguments`, on `port` (0: a free port
    // it picks). Returns once it listens; not running when it did not start.
    static NetworkCamera Simulator(const std::string& program,
                                   const std::vector<std::string>& arguments, int port = 0);
    // ffmpeg's moving test picture at `size` ("640x480") and `rate`, encoded as
    // MJPEG in `pixelFormat` ("yuvj420p", "yuvj422p", "yuvj444p"), served as
    // mpjpeg, with the multipart content type or with ffmpeg's default one.
    // Returns once it listens.
    static NetworkCamera Ffmpeg(const std::string& size, const std::string& pixelFormat,
                                bool multipartType, int rate = 20);

    // GStreamer's RTSP server (`script`: tests/common/rtsp_server.py) serving
    // colour bars at rtsp://127.0.0.1:port/live, on `port` (0: a free one).
    // Returns once it listens; not running when GStreamer's RTSP server is not
    // installed.
    static NetworkCamera Rtsp(const std::string& script, int rate = 20, int port = 0);

    bool Running() const { return pid_ > 0; }
    int Pid() const { return pid_; }
    int Port() const { return port_; }
    // What the camera library is given: "127.0.0.1:port".
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Ends the process (SIGTERM, SIGKILL when it lingers) and waits for it.
    void Kill();

  private:
    int pid_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on at the moment.
int FreeLocalPort();
// Whether something listens on 127.0.0.1:port, asked of `ss -ltn` so that a
// server taking one client only is not used up by the question.
bool IsListening(int port);
