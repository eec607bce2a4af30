#pragma once
// The main window's link to the clinic's archive: the [Pacs] settings read at
// start, the send queue and its worker when sending is on, the browser's
// marks and "Send again", and the worklist query run off the interface thread.

#include <functional>
#include <memory>
#include <string>

#include "dicom/PacsSettings.h"
#include "review/SendMarks.h"

class PacsSender;
class SendQueue;

class Archive {
  public:
    // `changed` is called from the send worker whenever a file's state changed.
    explicit Archive(std::function<void()> changed);
    ~Archive();  // stops the worker (bounded by the network timeout)
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const PacsSettings& Settings() const { return settings_; }
    bool On() const { return sender_ != nullptr; }

    // A picture was written or a recording finished (any thread; never waits):
    // queued for sending when AutoSend is on.
    void MediaSaved(const std::string& file);
    // The browser's link; empty when sending is off.
    ArchiveLink Link();

  private:
    PacsSettings settings_;
    std::unique_ptr<SendQueue> queue_;
    std::unique_ptr<PacsSender> sender_;  // after the queue it uses
};
