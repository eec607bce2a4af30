#pragma once
// What the live video window needs from an open picture source (the USB camera
// slot or the WiFi camera): its mailbox, its mode number and key presses, its
// converter parameters and whether pictures are coming.

#include "frames/FrameConvert.h"

class FrameMailbox;

class LiveSource {
  public:
    virtual ~LiveSource() = default;

    // Called once by the video thread before its first pass.
    virtual void StartGrabbing() = 0;
    // The mailbox the source converts its pictures into; null while it has none.
    virtual FrameMailbox* Mailbox() = 0;
    // The camera's mode number; 0 or negative when there is none.
    virtual int ReadMode() = 0;
    // The next hardware key press (1 picture key, 2 record key), reported once; 0 when none.
    virtual int TakeKey() = 0;
    // Mirror, flip and colour gains for the source's converter.
    virtual void SetColourParams(const ColourParams& params) = 0;
    // False while the camera has stopped delivering pictures and the source is
    // trying to reach it again; the live window then shows "No signal".
    virtual bool HasSignal() const { return true; }
    // Whether the live window watches this source for a stall (no picture for
    // a while) and opens it again itself; sources that reach their camera
    // again on their own (the WiFi camera) say no.
    virtual bool Reopens() const { return false; }
    // Called by the video thread while the signal is lost: looks for the same
    // camera and opens it again in the same format. True once it streams.
    virtual bool Reopen() { return false; }
    // True when a camera may have been plugged in since the last call, so
    // that Reopen is worth trying before its periodic turn. Never blocks.
    virtual bool CameraMayHaveArrived() { return false; }
    // The picture size fixed when the source opened; 0 × 0 when the size only
    // comes with the pictures.
    virtual int OpenedWidth() const { return 0; }
    virtual int OpenedHeight() const { return 0; }
};
