#pragma once
// The playback decoder (libdecode.so), loaded at run time from the program
// folder. A missing library, or one that lacks any of the five calls, loads
// nothing: every open fails and the clip's first picture stays. The sixth
// call, decode_seek, is optional: without it clips play without seeking. Used by the
// viewer's playback and by the WiFi camera's RTSP stream.

#include <string>

#include "ext/decode/decode.h"

// The library's file name in the program folder.
inline constexpr const char* kDecodeLibraryName = "libdecode.so";

class DecodeLibrary {
  public:
    // Loads `libraryPath`; on any failure the object stays usable and absent.
    explicit DecodeLibrary(const std::string& libraryPath);
    ~DecodeLibrary();
    DecodeLibrary(const DecodeLibrary&) = delete;
    DecodeLibrary& operator=(const DecodeLibrary&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }

    // The clip's length in seconds; 0 when unknown or not loaded.
    int GetLength(const std::string& path) const;
    // A decoder handle, -1 on failure. The path is passed whole.
    int Open(const std::string& path, decode_callback_fn callback) const;
    void Pause(int decoder) const;
    void Restart(int decoder) const;
    bool CanSeek() const { return seek_ != nullptr; }
    // False when the library cannot seek or refused.
    bool Seek(int decoder, int milliseconds) const;
    // Once it returns no callback of `decoder` runs or starts.
    void Close(int decoder) const;

  private:
    void* handle_ = nullptr;
    decltype(&decode_getlength) getLength_ = nullptr;
    decltype(&decode_open) open_ = nullptr;
    decltype(&decode_pause) pause_ = nullptr;
    decltype(&decode_restart) restart_ = nullptr;
    decltype(&decode_close) close_ = nullptr;
    decltype(&decode_seek) seek_ = nullptr;  // null when the library has none
};
