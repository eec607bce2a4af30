#pragma once

// Turns a finished recording from the fragmented MP4 it was written as (which
// survives a crash) into a plain MP4 with one index holding the real duration,
// placed before the pictures, so players and editors that trust the header
// show the length and seek at once.

#include <atomic>
#include <string>

// Copies the streams of the fragmented file at `path` without re-encoding into
// a temporary file in the same folder, syncs it and renames it over `path`.
// On any failure (a full disk, say) the temporary file is removed, `path` stays
// exactly as it was, false is returned and `error` (when given) says why. A
// recording removed while it is copied stays removed. `permille` (when given)
// follows the copy, 0 to 1000 of the file read, for a progress display.
bool RewriteAsPlainMp4(const std::string& path, std::string* error = nullptr,
                       std::atomic<int>* permille = nullptr);
