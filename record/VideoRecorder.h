#pragma once

// CVideoRecorder records the live picture as H.264 in an MP4 file. The live
// video thread calls Start, PutFrame and Stop; PutFrame only converts the
// picture to I420 into a hand-over slot, and the recorder's own encoder thread
// scales it to the recording size, encodes one picture per tick of 1/20 s
// (repeating the last one when none came) and writes the file. ReadFirstFrame decodes the first
// picture of a video file.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecorderSession;
struct FinishedFiles;

class CVideoRecorder {
  public:
    // How long Stop waits for the file to be finished.
    static constexpr int kStopWaitMs = 2000;
    // How long the destructor waits for the last file to become a plain MP4.
    static constexpr int kCloseWaitMs = 60000;

    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };
    // The size a live picture is recorded at: 1280 x 720 is recorded at
    // 1920 x 1080, every other size at its own.
    static Size RecordingSizeFor(int width, int height);

    CVideoRecorder();
    // Finishes a running recording, as Stop, and waits (at most kCloseWaitMs)
    // for the last file's rewrite.
    ~CVideoRecorder();
    CVideoRecorder(const CVideoRecorder&) = delete;
    CVideoRecorder& operator=(const CVideoRecorder&) = delete;

    // The file of the next recording (UTF-8). A path holding a NUL is refused
    // and clears the name, so that no recording goes to a cut or stale name;
    // the system's own limits on names and paths apply when the file is made.
    // Any thread may call it.
    bool SetFileName(const std::string& path);
    std::string FileName() const;

    // Begins a recording of width x height pictures into the file name. False
    // when already running, when there is no file name, when the disk's free
    // space is under its margin (DiskRoom.h), when the file exists or cannot
    // be made, or when the slots or the encoder cannot be set up; nothing is
    // left on disk then and FailureReason says why.
    bool Start(int width, int height);
    // Ends a running recording: the pictures handed over are encoded, the
    // encoder is drained and the file finished; then the encoder thread
    // rewrites it as a plain MP4 (PlainMp4.h) on its own, while RunningFile
    // still names it. Waits at most kStopWaitMs, and not for the rewrite.
    void Stop();
    // True from a successful Start until Stop, even after the encoder gave up.
    bool IsRunning() const { return session_ != nullptr; }
    // True when the running recording's encoder ended on its own (a write or
    // encoder error, or the disk's free space fell under its margin, which
    // counts as a full disk): the file holds what was written and no further
    // picture is taken. The caller ends the recording with Stop.
    bool EncoderFailed() const;
    // Why the running recording's encoder gave up, or else why the last Start
    // failed, in plain words for the user ("disk full"); empty when neither.
    std::string FailureReason() const;
    // The running recording's size; 0 x 0 when not running.
    Size RecordingSize() const;
    // The file a recording is writing: from a successful Start until the file is
    // finished, also while Stop waits and after a Stop whose wait ran out, until
    // the encoder has really ended. Empty otherwise. Any thread may call it.
    std::string RunningFile() const;
    // Whole seconds since the running recording started, until its Stop; -1
    // when none runs. Any thread may call it.
    int ElapsedSeconds() const;
    // Waits at most `wait` for the last recording's file to be final (plain
    // MP4 written, or left fragmented); true when it is, or when there is none.
    bool WaitForLastFile(std::chrono::milliseconds wait);
    // How far the last file's plain-MP4 rewrite has come, 0 to 1000 (1000
    // once the file is final).
    int LastFileProgress() const;
    // The recordings whose files were finished since the last call (plain MP4
    // written, or left fragmented when that failed), oldest first; files the
    // recorder removed (no picture in them) are not named. Any thread may call it.
    std::vector<std::string> TakeFinishedFiles();

    // Hands one displayed picture (32-bit B, G, R, A; rows top-down, stride
    // 4 x width) to the encoder. A picture whose recording size is not the
    // running recording's is dropped. False when the picture was not taken.
    bool PutFrame(const uint8_t* bgra, int width, int height);

    // The first-frame reader (FirstFrameReader.h) under the recorder's name.
    static int ReadFirstFrame(const std::string& path, std::unique_ptr<uint8_t[]>* pixels,
                              int* width, int* height);

  private:
    mutable std::mutex nameLock_;  // guards fileName_ and writing_ (any thread reads them)
    std::string fileName_;
    std::string startFailure_;                  // the video thread's, like Start
    std::weak_ptr<RecorderSession> writing_;    // the last session started
    std::shared_ptr<RecorderSession> session_;  // shared with the encoder thread
    std::thread encoder_;
    std::shared_ptr<FinishedFiles> finished_;  // shared with every encoder thread
};
