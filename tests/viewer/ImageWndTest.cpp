// The viewer offscreen: opening pictures and recordings, the caption, a
// failed open, the playback seam's order against the picture, the drawing
// mode's hook and the annotation interface.

#include "viewer/ImageWnd.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/MediaFolder.h"

namespace {

// Logs what the viewer asks of it, and whether the viewer still had its
// picture when it was told to stop.
class FakePlayback : public VideoPlayback {
  public:
    FakePlayback(const CImageWnd* viewer, std::vector<std::string>* log)
        : viewer_(viewer), log_(log) {}
    void Open(const std::string& path, int, int, PlaybackHost&) override {
        log_->push_back("open " + path);
    }
    void Stop() override {
        log_->push_back(viewer_->CopyPicture().isNull() ? "stop without picture"
                                                        : "stop with picture");
    }
    State GetState() const override { return State::Stopped; }
    void Press(bool onBadge) override { log_->push_back(onBadge ? "press badge" : "press"); }
    bool CanSeek() const override { return false; }
    void SeekTo(int) override {}
    Progress GetProgress() const override { return {}; }

  private:
    const CImageWnd* viewer_;
    std::vector<std::string>* log_;
};

class FakeDrawing : public ViewerDrawing {
  public:
    explicit FakeDrawing(std::vector<std::string>* log) : log_(log) {}
    void Paint(QPainter& painter, const QRect& client) override {
        painter.fillRect(client, Qt::magenta);
        log_->push_back("paint");
    }
    bool HandleEvent(QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            log_->push_back("press");
            return true;
        }
        return false;
    }

  private:
    std::vector<std::string>* log_;
};

class ImageWndTest : public testing::Test {
  protected:
    void SetUp() override {
        viewer_ = std::make_unique<CImageWnd>();
        viewer_->resize(336, 216);  // 1680 x 1080 / 5
        viewer_->SetViewMode(CImageWnd::ViewReview);
        viewer_->SetPlayback(std::make_unique<FakePlayback>(viewer_.get(), &log_));
    }
    QRgb Shown(int x, int y) const { return viewer_->grab().toImage().pixel(x, y); }

    MediaFolder media_;
    std::vector<std::string> log_;
    std::unique_ptr<CImageWnd> viewer_;
};

TEST_F(ImageWndTest, CaptionIsTheFileNameAndTheTime) {
    const std::string picture = media_.Picture("VX20190419080503.jpg", {1280, 720}, Qt::green, 0);
    viewer_->SetTimeText(QStringLiteral("2019/04/19 08:05:03"));
    ASSERT_EQ(viewer_->OpenMediaFile(picture), 1);
    EXPECT_EQ(viewer_->Caption(), QStringLiteral("VX20190419080503.jpg    2019/04/19 08:05:03"));
    CImageWnd bare;
    bare.SetTimeText(QStringLiteral("t"));
    EXPECT_EQ(bare.Caption(), QStringLiteral("    t"));
}

// A 16:9 picture fills the width with bands above and below; the same path
// again changes nothing; a file that cannot be read leaves a black area under
// its own name instead of the previous picture.
TEST_F(ImageWndTest, OpeningPicturesAndFailures) {
    const std::string green = media_.Picture("a.jpg", {1280, 720}, Qt::green, 0);
    ASSERT_EQ(viewer_->OpenMediaFile(green), 1);
    EXPECT_TRUE(viewer_->ShowsPicture());
    EXPECT_EQ(viewer_->CopyPicture().format(), QImage::Format_RGB32);
    EXPECT_EQ(viewer_->CopyPicture().size(), QSize(1280, 720));
    EXPECT_EQ(qGreen(Shown(168, 108)), 255);
    EXPECT_EQ(Shown(168, 5), qRgb(0, 0, 0)) << "the band above";
    EXPECT_EQ(viewer_->OpenMediaFile(green), 0) << "the same picture again";
    EXPECT_EQ(viewer_->OpenMediaFile(media_.Path("a.txt")), 0) << "not a media type";
    EXPECT_EQ(viewer_->Path(), green);

    const std::string damaged = media_.Damaged("b.jpg", 0);
    EXPECT_EQ(viewer_->OpenMediaFile(damaged), 0);
    EXPECT_EQ(viewer_->Path(), damaged);
    EXPECT_TRUE(viewer_->Caption().startsWith(QStringLiteral("b.jpg")));
    EXPECT_FALSE(viewer_->ShowsPicture());
    EXPECT_EQ(Shown(168, 108), qRgb(0, 0, 0));

    ASSERT_EQ(viewer_->OpenMediaFile(green), 1) << "a picture shown again after a failure";
    viewer_->ClearMedia();
    EXPECT_TRUE(viewer_->Path().empty());
    EXPECT_FALSE(viewer_->ShowsPicture());
    EXPECT_EQ(Shown(168, 108), qRgb(0, 0, 0));
}

// An item that cannot be shown says why over the black viewer, and the reason
// goes with the next item that can be shown.
TEST_F(ImageWndTest, AnItemThatCannotBeShownSaysWhy) {
    const std::string jpeg = media_.Picture("fine.jpg", {64, 48}, Qt::green, 0);
    std::string truncated;
    {
        std::ifstream in(jpeg, std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(media_.Path("cut.jpg"), std::ios::binary) << truncated.substr(0, 40);
    std::ofstream(media_.Path("png.png"), std::ios::binary) << truncated;  // a JPEG named .png
    std::filesystem::create_directory(media_.Path("folder.jpg"));
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {media_.Damaged("text.jpg", 0), "This picture cannot be read: not a JPEG file"},
        {media_.Path("cut.jpg"), "This picture cannot be read: the picture is damaged"},
        {media_.Path("gone.jpg"), "This picture cannot be read: it is no longer there"},
        {media_.Path("folder.jpg"), "This picture cannot be read: it is not a regular file"},
        {media_.Damaged("clip.mp4", 0),
         "This recording cannot be read: no picture in it can be decoded"},
        {media_.Path("gone.mp4"), "This recording cannot be read: it is no longer there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(viewer_->OpenMediaFile(c.path), 0);
        EXPECT_EQ(viewer_->Problem(), QString::fromUtf8(c.problem));
        // Written in white below the caption; the picture's place stays black.
        const QImage shot = viewer_->grab().toImage();
        bool written = false;
        for (int x = 0; x < shot.width() && !written; ++x) {
            for (int y = 40; y < 70 && !written; ++y) {
                written = qGray(shot.pixel(x, y)) > 128;
            }
        }
        EXPECT_TRUE(written);
        EXPECT_EQ(shot.pixel(168, 108), qRgb(0, 0, 0));
        ASSERT_EQ(viewer_->OpenMediaFile(jpeg), 1);
        EXPECT_TRUE(viewer_->Problem().isEmpty());
    }
    // A picture in another format than its name says is shown all the same.
    EXPECT_EQ(viewer_->OpenMediaFile(media_.Path("png.png")), 1);
}

// The playback is stopped before the picture goes, by ClearMedia, by opening
// another item and by the viewer's end; a recording is handed to it once its
// first picture shows; presses on a recording reach it with the badge's place.
TEST_F(ImageWndTest, PlaybackSeam) {
    const std::string clip = media_.Recording("clip.mp4", {640, 360}, 0);
    const std::string picture = media_.Picture("a.jpg", {640, 480}, Qt::red, 0);
    ASSERT_EQ(viewer_->OpenMediaFile(clip), 1);
    EXPECT_TRUE(viewer_->IsVideo());
    EXPECT_FALSE(viewer_->ShowsPicture()) << "a recording is not a still picture";
    EXPECT_EQ(viewer_->CopyPicture().size(), QSize(640, 360));
    EXPECT_EQ(log_, (std::vector<std::string>{"stop without picture", "open " + clip}));

    viewer_->show();
    QTest::mouseClick(viewer_.get(), Qt::LeftButton, {}, viewer_->BadgeRect().center());
    QTest::mouseClick(viewer_.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(std::vector<std::string>(log_.end() - 2, log_.end()),
              (std::vector<std::string>{"press badge", "press"}));

    log_.clear();
    ASSERT_EQ(viewer_->OpenMediaFile(picture), 1);
    viewer_->ClearMedia();
    ASSERT_EQ(viewer_->OpenMediaFile(clip), 1);
    viewer_.reset();
    EXPECT_EQ(log_, (std::vector<std::string>{"stop with picture", "stop with picture",
                                              "stop without picture", "open " + clip,
                                              "stop with picture"}));
}

// What the drawing mode gets: a deep copy of the picture, its replacement
// (for a still picture only), the paints and presses of view mode 2.
TEST_F(ImageWndTest, DrawingModeAndAnnotationInterface) {
    std::vector<std::string> drawn;
    viewer_->SetDrawing(std::make_unique<FakeDrawing>(&drawn));
    const std::string picture = media_.Picture("a.png", {640, 480}, Qt::blue, 0, "PNG");
    ASSERT_EQ(viewer_->OpenMediaFile(picture), 1);
    viewer_->show();

    QImage copy = viewer_->CopyPicture();
    copy.fill(Qt::yellow);
    EXPECT_EQ(viewer_->CopyPicture().pixel(0, 0), qRgb(0, 0, 255)) << "a copy, not the picture";
    QImage marked(640, 480, QImage::Format_ARGB32);
    marked.fill(Qt::white);
    const std::string copyPath = (media_.Folder() / "a_m.png").string();
    EXPECT_TRUE(viewer_->ReplacePicture(marked, copyPath));
    EXPECT_EQ(viewer_->CopyPicture().format(), QImage::Format_RGB32);
    EXPECT_EQ(viewer_->CopyPicture().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(viewer_->Path(), copyPath) << "the viewer now shows the marked copy";
    EXPECT_FALSE(viewer_->ReplacePicture(QImage(), picture));
    EXPECT_EQ(viewer_->Path(), copyPath);

    QTest::mouseClick(viewer_.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(drawn.empty()) << "review mode keeps its own painting and presses";
    viewer_->SetViewMode(CImageWnd::ViewDrawing);
    EXPECT_EQ(Shown(5, 5), qRgb(255, 0, 255));
    QTest::mouseClick(viewer_.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(drawn.back(), "press");

    ASSERT_EQ(viewer_->OpenMediaFile(media_.Recording("clip.mp4", {640, 360}, 0)), 1);
    EXPECT_FALSE(viewer_->ReplacePicture(marked, picture)) << "a recording is never drawn on";
    EXPECT_EQ(Shown(5, 5), qRgb(0, 0, 0)) << "drawing mode without a still picture";
}

}  // namespace
