#pragma once

// Turns a finished recording from the fragmented MP4 it was written as (which
// survives a crash) into a plain MP4 with one index holding the real duration,
// placed before the pictures, so players and editors that trust the header
// show the length and seek at once.

#include <atomic>
#include <string>

// Copies the pictures of the fragmented file at `path` without re-encoding
// into a temporary file in the same folder, syncs it and renames it over
// `path`; the new file keeps the recording's last-write time. A file holding
// anything but pictures (sound, say) is refused, so nothing of it is lost. On
// any failure (a full disk, say) the temporary file is removed, `path` stays
// exactly as it was, false is returned and `error` (when given) says why. A
// recording removed while it is copied stays removed. `permille` (when given)
// follows the copy, 0 to 1000 of the file read, for a progress display.
bool RewriteAsPlainMp4(const std::string& path, std::string* error = nullptr,
                       std::atomic<int>* permille = nullptr);

// A finished recording becomes a plain MP4 unless the copy would take the
// disk's last room (DiskRoom.h) or the rewrite fails; then the fragmented
// file stays, which plays as well, and a diagnostic line says why. True when
// the file is a plain MP4 now.
bool MakeRecordingPlain(const std::string& path, std::atomic<int>* permille = nullptr);

// Whether the file at `path` is an MP4 laid out in fragments (a `moof` box at
// its top, or an `mvex` box in its index), as a recording is until it is made
// plain. False for a plain MP4 and for anything that cannot be read as MP4.
bool IsFragmentedMp4(const std::string& path);
