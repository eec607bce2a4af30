// Thumbnails of real files: placement, colours, formats told by content, a
// damaged end, unreadable files and recordings.

#include "browser/ThumbMaker.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/common/MediaFolder.h"
#include "viewer/PictureFile.h"

namespace {

QImage Make(const std::string& path, MediaKind kind) {
    const std::atomic<bool> interrupt{false};
    return MakeThumb(path, kind, interrupt);
}

// The colour at a point of the thumbnail, as 0xAARRGGBB.
QRgb At(const QImage& thumb, int x, int y) {
    return thumb.pixel(x, y);
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

// A 4:3 picture is 156 wide with transparent bands of 26 at the left and at
// the right; 16:9 fills; 21:9 is cut at both sides. The content decides the
// decoder: a PNG named .jpg and a JPEG named .png both give their picture.
TEST(ThumbMaker, PicturesOfEveryShapeAndFormat) {
    MediaFolder media;
    const QColor tissue(200, 90, 70);
    const struct {
        const char* name;
        QSize size;
        const char* format;
        int left, right;  // first and last opaque column
    } cases[] = {
        {"a.jpg", {1280, 960}, "JPG", 26, 181}, {"b.jpg", {1920, 1080}, "JPG", 0, 207},
        {"c.jpg", {2560, 1080}, "JPG", 0, 207}, {"d.png", {640, 480}, "PNG", 26, 181},
        {"e.bmp", {1280, 720}, "BMP", 0, 207},  {"f.jpg", {800, 600}, "PNG", 26, 181},
        {"g.png", {1280, 960}, "JPG", 26, 181}, {"h.jpg", {2960, 1680}, "JPG", 1, 206},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage thumb =
            Make(media.Picture(c.name, c.size, tissue, 0, c.format), MediaKind::Picture);
        ASSERT_EQ(thumb.size(), QSize(208, 117));
        EXPECT_EQ(thumb.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(Near(At(thumb, 104, 58), tissue.rgb(), 4)) << std::hex << At(thumb, 104, 58);
        EXPECT_TRUE(Near(At(thumb, c.left, 0), tissue.rgb(), 6));
        EXPECT_TRUE(Near(At(thumb, c.right, 116), tissue.rgb(), 6));
        if (c.left > 0) {
            EXPECT_EQ(At(thumb, c.left - 1, 58), 0u) << "transparent band";
            EXPECT_EQ(At(thumb, c.right + 1, 58), 0u) << "transparent band";
        }
    }
}

// A JPEG cut short shows what was decoded; files no decoder reads, a missing
// file and a recording that is not one give no thumbnail.
TEST(ThumbMaker, DamagedAndUnreadableFiles) {
    MediaFolder media;
    const std::string whole = media.Picture("whole.jpg", {1280, 960}, Qt::white, 0);
    const std::optional<QByteArray> bytes = ReadFileBytes(whole, kMaxPictureFileBytes);
    ASSERT_TRUE(bytes);
    std::ofstream(media.Path("cut.jpg"), std::ios::binary)
        .write(bytes->constData(), bytes->size() / 2);
    const QImage cut = Make(media.Path("cut.jpg"), MediaKind::Picture);
    ASSERT_EQ(cut.size(), QSize(208, 117));
    EXPECT_TRUE(Near(At(cut, 104, 5), qRgb(255, 255, 255), 6)) << "the top half was decoded";

    EXPECT_TRUE(Make(media.Damaged("text.jpg", 0), MediaKind::Picture).isNull());
    EXPECT_TRUE(Make(media.Damaged("text.mp4", 0), MediaKind::Video).isNull());
    EXPECT_TRUE(Make(media.Path("missing.jpg"), MediaKind::Picture).isNull());
    std::ofstream(media.Path("header.jpg"), std::ios::binary) << "\xFF\xD8\xFF\xE0 then nothing";
    EXPECT_TRUE(Make(media.Path("header.jpg"), MediaKind::Picture).isNull());
}

// A recording's first picture, 16:9, fills the thumbnail in its colour; an
// interrupted one gives nothing.
TEST(ThumbMaker, RecordingsGiveTheirFirstPicture) {
    MediaFolder media;
    const std::string clip = media.Recording("clip.mp4", {1280, 720}, 0);
    const QImage thumb = Make(clip, MediaKind::Video);
    ASSERT_EQ(thumb.size(), QSize(208, 117));
    EXPECT_TRUE(Near(At(thumb, 104, 58), qRgb(220, 160, 40), 6)) << std::hex << At(thumb, 104, 58);
    EXPECT_TRUE(Near(At(thumb, 0, 0), qRgb(220, 160, 40), 6));

    const std::atomic<bool> interrupted{true};
    EXPECT_TRUE(MakeThumb(clip, MediaKind::Video, interrupted).isNull());
}

}  // namespace
