#pragma once

// One H.264 video in one MP4 file: the encoder, the muxer and the file itself.
// The file is fragmented (an empty `moov` first, then a fragment at every key
// picture and at least every half second) and synced to disk at each fragment, so
// a recording cut short by a killed process or a power cut still plays up to
// its last fragment. Not thread-safe: one thread drives a writer.

#include <cstdint>
#include <memory>
#include <string>

#include "record/FfmpegPtr.h"

class Mp4Writer {
  public:
    // Pictures are stamped in ticks of 1/kTicksPerSecond s.
    static constexpr int kTicksPerSecond = 20;

    // Creates `path` (never replacing an existing file), sets the encoder up for
    // width x height pictures and writes the header. On failure returns null
    // and leaves no file behind; `error` (when given) says why, and errno holds
    // the cause when a file operation failed (0 otherwise).
    static std::unique_ptr<Mp4Writer> Create(const std::string& path, int width, int height,
                                             std::string* error = nullptr);

    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // Makes a packed I420 picture (strides width and width / 2) the one the
    // next Encode takes, scaling it bilinearly when its size is not the
    // writer's.
    bool SetPicture(const uint8_t* i420, int width, int height);
    // Encodes the last picture set at `tick` (later than every earlier tick)
    // and writes the packets the encoder returns.
    bool Encode(int64_t tick);
    // Drains the encoder, writes the trailer and syncs the file. A file that
    // holds no picture in the end (none was encoded, or a full disk took them
    // all) is removed instead: a header alone is no recording. Called by the
    // destructor when not called before.
    bool Finish();

    int PicturesEncoded() const { return picturesEncoded_; }
    // The errno of the first file operation that failed; 0 when none did (an
    // encoder error, say).
    int SystemError() const;

  private:
    Mp4Writer() = default;
    bool Open(const std::string& path, int width, int height, std::string* error);
    bool WritePackets();
    int64_t BytesWritten() const;
    bool SyncIfGrown();
    void CloseFile(bool keep);

    std::string path_;
    int fd_ = -1;
    AVIOContext* io_ = nullptr;
    ffmpeg::OutputPtr muxer_;
    ffmpeg::CodecContextPtr encoder_;
    ffmpeg::FramePtr picture_;
    ffmpeg::PacketPtr packet_;
    AVStream* stream_ = nullptr;
    int64_t syncedBytes_ = 0;
    int64_t headerBytes_ = 0;    // where the header ends and the first fragment begins
    int64_t completeBytes_ = 0;  // where the last whole fragment ends
    int fileError_ = 0;          // errno of a failed open or sync
    int picturesEncoded_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};
