#pragma once
// Watches the camera's still-image button on the interface thread: the event
// node is read whenever it has data, without a thread of its own. A camera
// without the button, or a node the user may not read, is silently not watched.

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "camera/StillKey.h"

class QSocketNotifier;

class StillKeyWatch : public QObject {
  public:
    // `pressed` runs once per press of the button.
    explicit StillKeyWatch(std::function<void()> pressed, QObject* parent = nullptr);
    ~StillKeyWatch() override;

    // Watches the button of the camera at the V4L2 node `videoPath`; false when
    // it has none that can be read.
    bool Open(const std::string& videoPath, const std::string& sysRoot = "/sys",
              const std::string& devRoot = "/dev");
    // Watches a descriptor that delivers input_event records; takes it over.
    void Watch(int fd);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

  private:
    void OnReadable();

    std::function<void()> pressed_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    StillKeyDecoder decoder_;
};
