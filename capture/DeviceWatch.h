#pragma once
// Notices capture nodes appearing, so a lost camera is looked for at once
// instead of at the next periodic look: udev's monitor on the video4linux
// subsystem while udev runs, otherwise inotify on the node folder.

#include <string>

struct udev;
struct udev_monitor;

class DeviceWatch {
  public:
    // Watches `nodeFolder` ("/dev", or a test's folder, which only inotify sees).
    explicit DeviceWatch(const std::string& nodeFolder);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // False when neither way of watching could be set up.
    bool Active() const { return monitor_ != nullptr || inotify_ >= 0; }
    // True when a "videoN" node was added since the last call. Never blocks.
    bool TakeArrival();

  private:
    bool TakeUdevArrival();
    bool TakeInotifyArrival();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int inotify_ = -1;
};
