/*
 * Checks the conversion of a 4:2:0 picture into 4-byte pixels, and checks that reading a file's
 * first frame fails without output for missing, unreadable, audio-only and badly named files. The
 * conversion test feeds a 2 x 2 picture with one value per plane and compares every pixel; the
 * failure fixture starts the size outputs at -1, so reading 0 afterwards shows the call wrote
 * them.
 */
#include "record/FirstFrameReader.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "record/VideoRecorder.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/ToolRunner.h"

namespace {

// One luma value and one chroma pair in; the expected bytes are compared with each pixel's first
// three bytes, then the fourth is expected to be 255.
struct YuvCase {
    uint8_t y, u, v;
    std::array<uint8_t, 3> bgr;
};

// Studio-range black and white, BT.601 primaries, a mid colour and clamping
// on both sides, exactly as the rounded BT.601 formula gives them.
TEST(Yuv420ToBgra, ConvertsStudioRangeBt601) {
    const YuvCase cases[] = {
        {16, 128, 128, {0, 0, 0}},        {235, 128, 128, {255, 255, 255}},
        {81, 90, 240, {0, 0, 255}},       {145, 54, 34, {1, 255, 0}},
        {41, 240, 110, {255, 0, 0}},      {0, 128, 128, {0, 0, 0}},
        {255, 255, 255, {255, 125, 255}}, {128, 100, 200, {74, 83, 245}},
    };
    for (const YuvCase& c : cases) {
        // A 2 x 2 picture shares one chroma sample.
        const uint8_t y[4] = {c.y, c.y, c.y, c.y};
        // 16 bytes is four pixels of 4 bytes each, zeroed so any byte left unwritten shows up as a
        // mismatch.
        uint8_t out[16] = {};
        Yuv420ToBgra(y, 2, &c.u, 1, &c.v, 1, out, 2, 2);
        for (int pixel = 0; pixel < 4; ++pixel) {
            SCOPED_TRACE(testing::Message() << "Y " << int(c.y) << " U " << int(c.u) << " V "
                                            << int(c.v) << " pixel " << pixel);
            EXPECT_EQ(out[pixel * 4 + 0], c.bgr[0]);
            EXPECT_EQ(out[pixel * 4 + 1], c.bgr[1]);
            EXPECT_EQ(out[pixel * 4 + 2], c.bgr[2]);
            EXPECT_EQ(out[pixel * 4 + 3], 255);
        }
    }
}

class ReadFirstFrameFailure : public testing::Test {
  protected:
    // ReadFirstFrame must fail and leave both sizes 0.
    void ExpectFailure(const std::string& path) {
        std::unique_ptr<uint8_t[]> pixels;
        int width = -1;
        int height = -1;
        EXPECT_EQ(CVideoRecorder::ReadFirstFrame(path, &pixels, &width, &height), 0) << path;
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        EXPECT_EQ(pixels, nullptr);
    }

    const TempProgramFolder temp_{false};
    // Set from temp_, which is declared first and so is already built when this initialiser runs.
    const std::string folder_ = temp_.Path().string();
};

TEST_F(ReadFirstFrameFailure, MissingGarbageAndAudioOnlyFiles) {
    ExpectFailure(folder_ + "/missing.mp4");

    const std::string garbage = folder_ + "/garbage.mp4";
    // The temporary stream closes at the end of this statement, so the 5000 bytes are on disk
    // before the read.
    std::ofstream(garbage) << std::string(5000, 'x');
    ExpectFailure(garbage);

    const std::string audio = folder_ + "/audio.m4a";
    // A half-second sine tone in AAC: a real media file that has no video stream; if ffmpeg fails,
    // the test stops here.
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=duration=0.5", "-c:a",
                       "aac", audio})
                  .exitCode,
              0);
    ExpectFailure(audio);

    ExpectFailure(folder_ + "/" + std::string(256, 'a') + ".mp4");  // longer than a name can be
    // The length 9 keeps the embedded NUL byte inside the path.
    ExpectFailure(folder_ + std::string("/nul\0.mp4", 9));
}

}  // namespace
