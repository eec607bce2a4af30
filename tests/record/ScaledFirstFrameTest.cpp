/*
 * Checks ReadScaledFirstFrame, which returns the first picture of a recording shrunk to a
 * requested height as BGRA pixels, against ReadFirstFrame at full size. Clips are written into a
 * temporary folder by WriteRecording or by running ffmpeg, then read back 117 rows high. The tests
 * compare the scaled width and one middle pixel's colours. Files that are not recordings, and a
 * read whose interrupt flag is already set, must give no pixels.
 */
#include "record/ScaledFirstFrame.h"

#include <gtest/gtest.h>

#include <fstream>

#include "record/FirstFrameReader.h"
#include "tests/common/Pictures.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/TestRecording.h"
#include "tests/common/ToolRunner.h"

namespace {

class ScaledFirstFrame : public testing::Test {
  protected:
    std::string File(const std::string& name) const { return (temp_ / name).string(); }

    const TempProgramFolder temp_{false};
};

// The first picture comes out 117 rows high at the clip's proportions, in the
// colours the full-size reader gives (within the scaling's rounding).
TEST_F(ScaledFirstFrame, ScalesToTheHeightAtTheClipsProportions) {
    const struct {
        int width, height, scaledWidth;
    } sizes[] = {{640, 480, 156}, {1920, 1080, 208}, {2560, 1080, 277}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        const std::string path = File("clip" + std::to_string(size.width) + ".mp4");
        ASSERT_TRUE(WriteRecording(path, size.width, size.height,
                                   {SolidPicture(size.width, size.height, 200, 90, 40)}));
        const ScaledFrame frame = ReadScaledFirstFrame(path, 117);
        ASSERT_NE(frame.bgra, nullptr);
        EXPECT_EQ(frame.width, size.scaledWidth);
        EXPECT_EQ(frame.height, 117);

        std::unique_ptr<uint8_t[]> full;
        int width = 0;
        int height = 0;
        ASSERT_EQ(ReadFirstFrame(path, &full, &width, &height), 1);
        // The full-size pixels are 4 bytes each, so this points at row height / 2, column width /
        // 2.
        const uint8_t* expected =
            full.get() + (static_cast<size_t>(height / 2) * width + width / 2) * 4;
        // Row 58 is the middle of rows 0 to 116, so both pointers aim at the centre of the
        // picture.
        const uint8_t* got =
            frame.bgra.get() + (static_cast<size_t>(58) * frame.width + frame.width / 2) * 4;
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(got[channel], expected[channel], 3) << "channel " << channel;
        }
        // The fourth byte is alpha, which must be fully opaque.
        EXPECT_EQ(got[3], 255);
    }
}

// An MPEG program stream gives no size in its header: it is probed first.
TEST_F(ScaledFirstFrame, ProbesContainersWithoutASizeInTheirHeader) {
    const std::string path = File("clip.mpeg");
    ASSERT_EQ(
        RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
                 "-frames:v", "5", "-c:v", "mpeg2video", "-f", "mpeg", path})
            .exitCode,
        0);
    const ScaledFrame frame = ReadScaledFirstFrame(path, 117);
    ASSERT_NE(frame.bgra, nullptr);
    // 320 x 240 scaled to 117 rows gives 117 × 320 / 240 = 156 columns, which can only come out if
    // the size was found by probing.
    EXPECT_EQ(frame.width, 156);
}

// Nothing comes of a missing or damaged file, of an interrupted read, or of a
// text file named ".mp4" that lists another recording: neither reader follows
// it to that file.
TEST_F(ScaledFirstFrame, RefusesWhatIsNotARecording) {
    const std::string real = File("real.mp4");
    ASSERT_TRUE(WriteRecording(real, 320, 240, {SolidPicture(320, 240, 0, 0, 255)}));
    ASSERT_NE(ReadScaledFirstFrame(real, 117).bgra, nullptr);

    const std::string playlist = File("playlist.mp4");
    // The real recording's path is written inside this text, so a reader that followed the text
    // would find a picture.
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n"
                            << real << "\n#EXT-X-ENDLIST\n";
    const std::string concat = File("concat.mp4");
    std::ofstream(concat) << "ffconcat version 1.0\nfile '" << real << "'\n";
    const std::string garbage = File("garbage.mp4");
    std::ofstream(garbage) << std::string(5000, 'x');

    // A file that does not exist is checked alongside the three text files, and both readers must
    // refuse each of them.
    for (const std::string& path : {playlist, concat, garbage, File("missing.mp4")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadScaledFirstFrame(path, 117).bgra, nullptr);
        std::unique_ptr<uint8_t[]> pixels;
        int width = -1;
        int height = -1;
        EXPECT_EQ(ReadFirstFrame(path, &pixels, &width, &height), 0);
    }

    // The flag is set before the call, so even the readable recording must give no pixels.
    const std::atomic<bool> interrupted{true};
    EXPECT_EQ(ReadScaledFirstFrame(real, 117, &interrupted).bgra, nullptr);
}

}  // namespace
