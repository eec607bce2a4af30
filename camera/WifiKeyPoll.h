#pragma once
// The WiFi camera's key and mode number, asked for on a thread of its own: the
// key every 100 ms and the mode every half second, so the video thread reads
// both without a network request. The MJPEG source and the RTSP source use it
// alike; beside an RTSP stream the camera answers these requests on its HTTP port.

#include <chrono>
#include <memory>
#include <string>
#include <thread>

class MlCamera;

class WifiKeyPoll {
  public:
    // `address` is what the library is given for the key and mode requests.
    WifiKeyPoll(std::shared_ptr<const MlCamera> library, std::string address);
    ~WifiKeyPoll();  // Stop, waiting at most 2 s
    WifiKeyPoll(const WifiKeyPoll&) = delete;
    WifiKeyPoll& operator=(const WifiKeyPoll&) = delete;

    // Starts asking; false when the thread cannot be made. While running a
    // further Start changes nothing.
    bool Start();
    // Ends the thread, waiting until `until` at most; a thread still in a
    // request then ends on its own. True when it ended. Key and mode read 0 after.
    bool Stop(std::chrono::steady_clock::time_point until);

    // The pending key press, taken and cleared in one step; 0 for none.
    int TakeKey();
    // The camera's mode number as last read; 0 before the first answer.
    int ReadMode() const;

  private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);

    const std::shared_ptr<const MlCamera> library_;
    const std::string address_;
    std::shared_ptr<Shared> shared_;  // with the thread, which may outlive a Stop
    std::thread thread_;
};
