// The annotate tool on a real file: a stroke over a letterboxed picture lands
// where the pointer was in the marked copy, a second save changes nothing,
// and bad input fails with status 2.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/common/TempProgramFolder.h"
#include "tests/common/ToolRunner.h"

namespace {

// Reads a whole file as raw bytes, for byte-for-byte comparisons.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AnnotateTool : public testing::Test {
  protected:
    // A mid-grey 1280 x 720 JPEG at the given name. The result of save is not checked.
    std::string GreyPicture(const std::string& name) {
        const std::string path = (folder_ / name).string();
        QImage grey(1280, 720, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        grey.save(QString::fromStdString(path), "JPG");
        return path;
    }
    // args is taken by value, so putting the tool's path (ANNOTATE_TOOL) first does not touch the
    // caller's list.
    ToolResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), ANNOTATE_TOOL);
        return RunTool(args);
    }

    TempProgramFolder folder_;
};

TEST_F(AnnotateTool, StrokeLandsUnderThePointerAndSavesOnce) {
    const std::string once = GreyPicture("once.jpg");
    // A 1280 x 720 picture in a 1680 x 1080 window is scaled by 1.3125 to 1680 x 945, starting at
    // y 67. So (840,100) maps to (640,25) and (900,100) maps to (685,25).
    const ToolResult first =
        Run({once, "1680x1080", "pen", "0xFF000000", "0", "3", "840,100", "900,100", "save"});
    ASSERT_EQ(first.exitCode, 0);
    const std::string onceCopy = (folder_ / "once_m.jpg").string();
    // The marked copy sits beside the picture, named with _m.
    EXPECT_EQ(first.output, "saved " + onceCopy + "\n");
    const QImage saved(QString::fromStdString(onceCopy));
    ASSERT_EQ(saved.size(), QSize(1280, 720));
    // Row 25 is dark along the whole stroke. Row 66 is where y 100 would land if the whole window
    // were mapped to the picture (100 * 720 / 1080 ≈ 66), and it must stay grey.
    for (int x = 640; x <= 685; x += 5) {
        EXPECT_LT(qGray(saved.pixel(x, 25)), 40) << x;
        EXPECT_NEAR(qGray(saved.pixel(x, 66)), 128, 3) << x;
    }
    // The tolerance of 12 allows for JPEG noise near the mark's edge.
    EXPECT_NEAR(qGray(saved.pixel(662, 29)), 128, 12) << "two rows below the mark: grey";

    const std::string twice = GreyPicture("twice.jpg");
    const ToolResult second = Run(
        {twice, "1680x1080", "pen", "0xFF000000", "0", "3", "840,100", "900,100", "save", "save"});
    const std::string twiceCopy = (folder_ / "twice_m.jpg").string();
    EXPECT_EQ(second.output, "saved " + twiceCopy + "\nnothing to save\n");
    // Both copies come from identical grey pictures and identical strokes, so their bytes match.
    EXPECT_EQ(ReadBytes(twiceCopy), ReadBytes(onceCopy));
    // The two source pictures were made identically, so equal bytes also show that neither was
    // marked.
    EXPECT_EQ(ReadBytes(twice), ReadBytes(once)) << "the pictures themselves are unmarked";
}

TEST_F(AnnotateTool, UndoZoomTextAndBadInput) {
    const std::string picture = GreyPicture("p.jpg");
    const std::string unmarked = ReadBytes(picture);
    // An undo of the only stroke leaves nothing to save, and the picture is not written.
    EXPECT_EQ(Run({picture, "1680x1080", "pen", "0xFF000000", "0", "3", "840,100", "900,100",
                   "undo", "save"})
                  .output,
              "nothing to save\n");
    EXPECT_EQ(ReadBytes(picture), unmarked);
    // With zoom the window's centre is the picture's centre.
    ASSERT_EQ(Run({picture, "1680x1080", "zoom", "on", "eraser", "3", "0,0", "text", "0xFF0566D3",
                   "840,540", "left", "drum", "save"})
                  .output,
              "saved " + (folder_ / "p_m.jpg").string() + "\n");
    // With zoom, window (840,540) maps to picture (640,360). The text starts there, in the colour
    // given before it.
    const QImage saved(QString::fromStdString((folder_ / "p_m.jpg").string()));
    int blue = 0;
    // Counts pixels in a 60 x 20 area right of and below the centre whose blue exceeds red by more
    // than 40.
    for (int y = 360; y < 380; ++y) {
        for (int x = 640; x < 700; ++x) {
            const QRgb p = saved.pixel(x, y);
            blue += qBlue(p) > qRed(p) + 40 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 10) << "the text starts at the picture's centre";

    // Every case must exit with status 2: no size, a malformed size, too few pen arguments, an
    // unknown tool, a bad zoom value, and a missing picture.
    const struct {
        std::vector<std::string> args;
    } bad[] = {
        {{picture}},
        {{picture, "1680by1080"}},
        {{picture, "1680x1080", "pen", "0xFF000000", "0"}},
        {{picture, "1680x1080", "brush"}},
        {{picture, "1680x1080", "zoom", "maybe"}},
        {{(folder_ / "missing.jpg").string(), "1680x1080", "save"}},
    };
    for (const auto& c : bad) {
        // The last argument is streamed to tell the cases apart on failure.
        EXPECT_EQ(Run(c.args).exitCode, 2) << c.args.back();
    }
}

}  // namespace
