/*
 * Writes the decoder tests' three files once: a 40-picture recording drawn by Picture, a copy of
 * it cut short, and an audio-only MP4 made by ffmpeg. The constructor throws if the recording or
 * the audio file cannot be written.
 */
#include "tests/ext/decode/DecodeClips.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "tests/common/Pictures.h"
#include "tests/common/TestRecording.h"
#include "tests/common/ToolRunner.h"

namespace {

std::vector<uint8_t> Picture(int index) {
    std::vector<uint8_t> bgra = SolidPicture(kClipWidth, kClipHeight, 128, 128, 128);
    for (int y = 0; y < kClipHeight; ++y) {
        for (int x = 0; x < kClipWidth; ++x) {
            uint8_t* pixel = &bgra[(static_cast<size_t>(y) * kClipWidth + x) * 4];
            // The bytes are B, G, R, A, so setting byte 2 to 255 and the others to 0 gives red.
            if (x < kRedSquare && y < kRedSquare) {
                pixel[0] = 0;
                pixel[1] = 0;
                pixel[2] = 255;
            } else if (x / 8 == index % (kClipWidth / 8) && y > kClipHeight / 2) {
                pixel[0] = pixel[1] = pixel[2] = 255;
            }
        }
    }
    return bgra;
}

}  // namespace

DecodeClips::DecodeClips() {
    clip = (folder / "clip.mp4").string();
    killed = (folder / "killed.mp4").string();
    audio = (folder / "audio.mp4").string();
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < kClipPictures; ++i) {
        pictures.push_back(Picture(i));
    }
    if (!WriteRecording(clip, kClipWidth, kClipHeight, pictures)) {
        throw std::runtime_error("cannot write the test clip");
    }
    // A fragment per second: cut the file three quarters in, inside the second one.
    std::filesystem::copy_file(clip, killed);
    // Example: a 400000-byte clip is cut to 300000 bytes.
    std::filesystem::resize_file(killed, std::filesystem::file_size(clip) * 3 / 4);
    if (RunTool(
            {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", audio})
            .exitCode != 0) {
        throw std::runtime_error("cannot write the audio file");
    }
}

// A function-local static, so only the first call writes the files and pays for the recorder and
// ffmpeg.
const DecodeClips& Clips() {
    static const DecodeClips clips;
    return clips;
}
