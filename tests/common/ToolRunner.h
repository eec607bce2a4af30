#pragma once

// Runs outside tools (ffprobe, ffmpeg) and the test helper programs without a
// shell, so paths reach them unchanged.

#include <map>
#include <set>
#include <string>
#include <vector>

struct ToolResult {
    int exitCode = -1;   // -1 when the tool could not be run or was killed
    std::string output;  // standard output
};

ToolResult RunTool(const std::vector<std::string>& argv);

// Starts a program in the background; returns its process id or -1.
int StartProgram(const std::vector<std::string>& argv);

// What ffprobe reports about the first video stream and the container
// (codec_name, width, height, time_base, nb_read_frames, format_name,
// duration), or an empty map when ffprobe fails.
std::map<std::string, std::string> ProbeVideo(const std::string& path);

// The symbols a shared library defines for others, as "name type" ("ML_StartPreview T"),
// from `nm -D --defined-only`. Empty when nm fails.
std::set<std::string> ExportedSymbols(const std::string& library);

// The picture ffmpeg decodes at `seconds` into a video file, as 32-bit B, G,
// R, A rows at the file's size; empty when ffmpeg fails.
std::string DecodePictureAt(const std::string& path, double seconds);

// Opens a case that checks a library's exports. nm reads the file outside the
// test process, and the library that ships is the plain build's (a sanitizer
// build's also exports the runtime's hooks), so the sanitizer builds skip it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVEX_EXPORTS_CHECKED_IN_PLAIN_BUILD() GTEST_SKIP() << "the plain build checks the exports"
#else
#define ORVEX_EXPORTS_CHECKED_IN_PLAIN_BUILD() static_cast<void>(0)
#endif
