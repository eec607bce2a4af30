// The browser panel's commands on a real patient folder: delete (No, Yes, a
// file that cannot go, a running recording), the last of five, annotate,
// return, choose, relisting and the refreshed thumbnail.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QFontMetricsF>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <map>
#include <optional>

#include "tests/browser/BrowserFixture.h"
#include "tests/common/UnprivilegedFileAccess.h"
#include "ui/DrawingHelpers.h"
#include "ui/MyButton.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

namespace fs = std::filesystem;

namespace {

constexpr std::time_t kDay = 1556604000;  // 2019-04-30 06:00 UTC

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A drawing mode that draws nothing.
class NoDrawing : public ViewerDrawing {
  public:
    void Paint(QPainter&, const QRect&) override {}
    bool HandleEvent(QEvent*) override { return false; }
};

class BrowserTest : public BrowserFixture {
  protected:
    // Five pictures, p[0] the newest.
    void MakeFive() {
        for (int i = 0; i < 5; ++i) {
            p_.push_back(media_.Picture("p" + std::to_string(i) + ".jpg", {640, 480},
                                        QColor(40 * i, 100, 200), kDay - i * 60));
        }
    }
    std::vector<std::string> p_;
};

// No is the default answer and keeps everything; Yes removes exactly the
// chosen file and opens the one after it.
TEST_F(BrowserTest, DeleteAnsweredNoThenYes) {
    MakeFive();
    ASSERT_TRUE(EnterAndLoad(5));
    ASSERT_TRUE(Choose(0));
    const std::vector<std::string> before = FilesIn(media_.Folder());
    {
        BoxAnswers answers({QMessageBox::No});
        panel_->OnDelete();
        ASSERT_EQ(answers.texts,
                  std::vector<QString>{QStringLiteral("Are you sure to delete the image?")});
        EXPECT_EQ(answers.defaults[0], QMessageBox::No) << "Enter must not delete";
    }
    EXPECT_EQ(FilesIn(media_.Folder()), before);
    EXPECT_EQ(Column().Count(), 5);
    EXPECT_EQ(viewer_->Path(), p_[0]);

    {
        BoxAnswers answers({QMessageBox::Yes});
        panel_->OnDelete();
    }
    std::vector<std::string> after = before;
    after.erase(std::find(after.begin(), after.end(), p_[0]));
    EXPECT_EQ(FilesIn(media_.Folder()), after);
    EXPECT_EQ(Column().Count(), 4);
    EXPECT_TRUE(RunUntil([&] { return viewer_->Path() == p_[1]; }));
    EXPECT_EQ(Column().Chosen(), 0);
}

// Deleting the last of five chooses and opens the new last; deleting the
// only item leaves an empty list and an empty viewer.
TEST_F(BrowserTest, DeletingTheLastItems) {
    MakeFive();
    ASSERT_TRUE(EnterAndLoad(5));
    ASSERT_TRUE(Choose(4));
    {
        BoxAnswers answers({QMessageBox::Yes});
        panel_->OnDelete();
    }
    EXPECT_FALSE(fs::exists(p_[4]));
    EXPECT_TRUE(RunUntil([&] { return viewer_->Path() == p_[3]; }));
    EXPECT_EQ(Column().Chosen(), 3);

    fs::create_directory(media_.Folder().parent_path() / "Solo");
    QImage(64, 48, QImage::Format_RGB32)
        .save(
            QString::fromStdString((media_.Folder().parent_path() / "Solo" / "only.jpg").string()));
    panel_->LoadPatient("Solo");
    ASSERT_TRUE(RunUntil([&] { return Loaded(1); }));
    ASSERT_TRUE(Choose(0));
    {
        BoxAnswers answers({QMessageBox::Yes});
        panel_->OnDelete();
    }
    EXPECT_EQ(Column().Count(), 0);
    EXPECT_EQ(Column().TopIndex(), -1);
    EXPECT_TRUE(viewer_->Path().empty());
}

// A file that cannot be deleted (its path became a folder with a file in it)
// stays listed and shown, and the user is told.
TEST_F(BrowserTest, AFileThatCannotBeDeletedStays) {
    MakeFive();
    ASSERT_TRUE(EnterAndLoad(5));
    ASSERT_TRUE(Choose(1));
    fs::remove(p_[1]);
    fs::create_directory(p_[1]);
    std::ofstream(p_[1] + "/inside.txt") << "x";
    {
        BoxAnswers answers({QMessageBox::Yes, QMessageBox::Ok});
        panel_->OnDelete();
        EXPECT_EQ(answers.texts,
                  (std::vector<QString>{QStringLiteral("Are you sure to delete the image?"),
                                        QStringLiteral("The file could not be deleted.")}));
    }
    EXPECT_TRUE(fs::exists(p_[1] + "/inside.txt"));
    EXPECT_EQ(Column().Count(), 5);
    EXPECT_EQ(Column().Chosen(), 1);
    EXPECT_EQ(viewer_->Path(), p_[1]);
}

// A file deleted or moved outside ORVEX: the delete command says so instead
// of reporting success, asks nothing, and the file leaves the column.
TEST_F(BrowserTest, DeletingAFileThatVanishedSaysSo) {
    MakeFive();
    ASSERT_TRUE(EnterAndLoad(5));
    ASSERT_TRUE(Choose(1));
    fs::rename(p_[1], media_.Folder() / "moved.jpg");
    {
        BoxAnswers answers({QMessageBox::Ok});
        panel_->OnDelete();
        EXPECT_EQ(answers.texts, std::vector<QString>{QStringLiteral(
                                     "The file is no longer there: it was deleted or moved "
                                     "outside ORVEX.")});
    }
    EXPECT_TRUE(fs::exists(media_.Folder() / "moved.jpg"));
    EXPECT_EQ(Column().Count(), 4);
    EXPECT_TRUE(RunUntil([&] { return viewer_->Path() == p_[2]; }));
}

// A patient folder that cannot be listed says why in the column's place.
TEST_F(BrowserTest, AFolderThatCannotBeListedSaysWhy) {
    const std::string removed =
        "The folder of patient default cannot be read: it is no longer there";
    const struct {
        const char* name;
        std::string problem;
    } cases[] = {
        {"Removed", removed},
        {"MovedAndAFileInItsPlace", removed},
        {"NotReadable", "The folder of patient default cannot be read: permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string what = c.name;
        fs::remove_all(media_.Folder());
        fs::create_directory(media_.Folder());
        std::optional<UnprivilegedFileAccess> unprivileged;
        std::optional<CMnPlayDlg> panel;
        if (what == "Removed") {
            fs::remove(media_.Folder());
        } else if (what == "MovedAndAFileInItsPlace") {
            fs::rename(media_.Folder(), media_.Folder().parent_path() / "elsewhere");
            std::ofstream(media_.Folder()) << "x";
        } else {
            fs::permissions(media_.Folder(), fs::perms::none);
            // The listing worker is made after the guard, so it lacks root's power too.
            unprivileged.emplace();
            if (!unprivileged->Active()) {
                GTEST_SKIP() << "root's file access cannot be taken away here";
            }
        }
        CMnPlayDlg* listing = panel_;
        if (unprivileged) {
            listing = &panel.emplace(viewer_, &host_);
            listing->setGeometry(1680, 0, 240, 1080);
            listing->show();
        }
        listing->EnterPage("default");
        CBmpFileWnd& thumbs = *listing->ThumbWnd();
        EXPECT_TRUE(RunUntil([&] { return thumbs.Problem() == QString::fromStdString(c.problem); }))
            << thumbs.Problem().toStdString();
        EXPECT_EQ(thumbs.Column().Count(), 0);
        const QImage shot = thumbs.grab().toImage();
        bool written = false;
        for (int y = 0; y < 80 && !written; ++y) {
            for (int x = 0; x < shot.width() && !written; ++x) {
                written = qGray(shot.pixel(x, y)) > 128;
            }
        }
        EXPECT_TRUE(written) << "the reason is not shown";
        fs::remove_all(media_.Folder().parent_path() / "elsewhere");
        if (fs::exists(media_.Folder())) {
            fs::permissions(media_.Folder(), fs::perms::owner_all);
            fs::remove_all(media_.Folder());
        }
    }
    // A listing that succeeds again says nothing.
    fs::create_directory(media_.Folder());
    media_.Picture("p.jpg", {64, 48}, Qt::gray, kDay);
    ASSERT_TRUE(EnterAndLoad(1));
    EXPECT_TRUE(Thumbs().Problem().isEmpty());
}

// The file a running recording writes is not deleted, and no question is asked.
TEST_F(BrowserTest, ARunningRecordingIsNotDeleted) {
    const std::string clip = media_.Recording("VX1.mp4", {320, 240}, kDay);
    media_.Picture("VX0.jpg", {320, 240}, Qt::gray, kDay - 60);
    panel_->SetRecordingFile([&] { return clip; });
    ASSERT_TRUE(EnterAndLoad(2));
    ASSERT_TRUE(Choose(0));
    {
        BoxAnswers answers({QMessageBox::Ok});
        panel_->OnDelete();
        EXPECT_EQ(answers.texts,
                  std::vector<QString>{QStringLiteral("The recording is still running.")});
    }
    EXPECT_TRUE(fs::exists(clip));
    EXPECT_EQ(Column().Count(), 2);
    EXPECT_EQ(viewer_->Path(), clip);
}

// Annotate asks for the drawing page only while a still picture is shown and
// a drawing mode is plugged in; return empties the list and the viewer and
// asks for the home page.
TEST_F(BrowserTest, AnnotateAndReturn) {
    media_.Recording("VX1.mp4", {320, 240}, kDay);
    media_.Picture("VX0.jpg", {320, 240}, Qt::gray, kDay - 60);
    ASSERT_TRUE(EnterAndLoad(2));
    panel_->OnEdit();
    ASSERT_TRUE(Choose(0));
    panel_->OnEdit();
    ASSERT_TRUE(Choose(1));
    panel_->OnEdit();
    RunFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(host_.pages.empty()) << "no drawing mode yet";
    viewer_->SetDrawing(std::make_unique<NoDrawing>());
    panel_->OnEdit();
    panel_->OnReturn();
    EXPECT_EQ(Column().Count(), 0);
    EXPECT_TRUE(viewer_->Path().empty());
    EXPECT_TRUE(RunUntil([&] { return host_.pages.size() == 2; }));
    EXPECT_EQ(host_.pages, (std::vector<std::intptr_t>{PageDrawing, PageHome}));
}

// Listing afresh (back from the drawing page) keeps the shown item chosen and
// in view without opening it again; an unreadable file stays listed.
TEST_F(BrowserTest, RelistingKeepsTheShownItemChosen) {
    for (int i = 0; i < 11; ++i) {
        media_.Picture("p" + std::to_string(i) + ".jpg", {320, 240}, Qt::gray, kDay - i * 60);
    }
    media_.Damaged("zz.jpg", kDay - 3600);
    ASSERT_TRUE(EnterAndLoad(12));
    ASSERT_TRUE(Choose(11));
    const QImage* unreadable = Thumbs().Cache().Find(KeyOf(Column().Item(11)));
    ASSERT_NE(unreadable, nullptr);
    EXPECT_TRUE(unreadable->isNull());

    ASSERT_TRUE(EnterAndLoad(12));
    EXPECT_EQ(Column().Chosen(), 11);
    EXPECT_LE(Column().TopIndex(), 11);
    EXPECT_GT(Column().TopIndex() + Column().WholeRows(), 11);
    EXPECT_EQ(viewer_->Path(), PathAt(11));
}

// Without pickers the choose command lists the current patient again; with
// them, a patient, every patient's files of some days, or nothing on cancel.
TEST_F(BrowserTest, ChooseCommand) {
    media_.Picture("today.jpg", {320, 240}, Qt::gray, kDay);
    const fs::path other = media_.Folder().parent_path() / "Other";
    fs::create_directory(other);
    QImage(64, 48, QImage::Format_RGB32).save(QString::fromStdString((other / "o.jpg").string()));
    ASSERT_TRUE(EnterAndLoad(1));
    panel_->LoadPatient("Other");
    ASSERT_TRUE(RunUntil([&] { return Loaded(1) && PathAt(0) == (other / "o.jpg").string(); }));
    panel_->OnChoose();
    ASSERT_TRUE(RunUntil([&] { return Loaded(1) && PathAt(0) == media_.Path("today.jpg"); }));

    BrowseChoice choice;
    panel_->SetBrowseChooser([&] { return choice; });
    choice.kind = BrowseChoice::Kind::DateSpan;
    choice.lowerKey = MediaDateKey(kDay);
    choice.upperKey = choice.lowerKey + 1;
    panel_->OnChoose();
    ASSERT_TRUE(RunUntil([&] { return Loaded(1) && PathAt(0) == media_.Path("today.jpg"); }))
        << "the other patient's file was written today, not on that day";
    choice.kind = BrowseChoice::Kind::Patient;
    choice.patient = "Other";
    panel_->OnChoose();
    ASSERT_TRUE(RunUntil([&] { return Loaded(1) && PathAt(0) == (other / "o.jpg").string(); }));
    choice.kind = BrowseChoice::Kind::Cancelled;
    panel_->OnChoose();
    RunFor(std::chrono::milliseconds(100));
    EXPECT_EQ(PathAt(0), (other / "o.jpg").string());
}

// Listed by date, each label names the patient before the file; a label too
// long for its thumbnail cuts the patient's name first, then the whole label.
// A patient's own listing labels files by name only.
TEST_F(BrowserTest, TheDateViewNamesEachFilesPatient) {
    const fs::path other = media_.Folder().parent_path() / "Jane Doe-Smithson";
    fs::create_directory(other);
    const std::string file = (other / "VX20190430080000.jpg").string();
    QImage(64, 48, QImage::Format_RGB32).save(QString::fromStdString(file));
    ASSERT_TRUE(EnterAndLoad(0));
    panel_->LoadByDate(0, 99999999);
    ASSERT_TRUE(RunUntil([&] { return Loaded(1) && PathAt(0) == file; }));

    const CBmpFileWnd& thumbs = *panel_->ThumbWnd();
    const QFont font = MakeFont(kFontFamily, 8);
    const QFontMetricsF metrics(font);
    const MediaFile& item = thumbs.Column().Item(0);
    EXPECT_EQ(thumbs.Label(item, font, 1000), "Jane Doe-Smithson · VX20190430080000.jpg");
    const struct {
        int width;
        const char* starts;
        const char* ends;
    } narrow[] = {{200, "Jane", "… · VX20190430080000.jpg"}, {100, "Jane Doe", "…"}};
    for (const auto& c : narrow) {
        SCOPED_TRACE(c.width);
        const QString label = thumbs.Label(item, font, c.width);
        EXPECT_TRUE(label.startsWith(QString::fromUtf8(c.starts))) << label.toStdString();
        EXPECT_TRUE(label.endsWith(QString::fromUtf8(c.ends))) << label.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(label), c.width);
    }

    panel_->LoadPatient("Jane Doe-Smithson");
    ASSERT_TRUE(RunUntil([&] { return Loaded(1); }));
    EXPECT_EQ(thumbs.Label(thumbs.Column().Item(0), font, 1000), "VX20190430080000.jpg");
}

// After the drawing panel saved a picture, its thumbnail is made again.
TEST_F(BrowserTest, RefreshRemakesTheChosenThumbnail) {
    const std::string picture = media_.Picture("p.jpg", {640, 480}, Qt::green, kDay);
    ASSERT_TRUE(EnterAndLoad(1));
    ASSERT_TRUE(Choose(0));
    media_.Picture("p.jpg", {640, 480}, Qt::red, kDay + 60);
    PostWindowMessage(panel_, WM_REFRESH_THUMB);
    ASSERT_TRUE(RunUntil([&] {
        const QImage* thumb = Thumbs().Cache().Find(KeyOf(Column().Item(0)));
        return thumb && !thumb->isNull() && qRed(thumb->pixel(104, 58)) > 200;
    }));
    EXPECT_EQ(Column().Item(0).time, kDay + 60);
}

// The wheel (a notch a row, half notches add up) and the arrow keys scroll
// the column; holding an arrow button scrolls on.
TEST_F(BrowserTest, WheelKeysAndHeldArrowsScroll) {
    for (int i = 0; i < 12; ++i) {
        media_.Picture("p" + std::to_string(i) + ".jpg", {64, 48}, Qt::gray, kDay - i * 60);
    }
    ASSERT_TRUE(EnterAndLoad(12));
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Thumbs(), &event);
    };
    QTest::keyClick(&Thumbs(), Qt::Key_Down);
    EXPECT_EQ(Column().TopIndex(), 1);
    QTest::keyClick(&Thumbs(), Qt::Key_Up);
    EXPECT_EQ(Column().TopIndex(), 0);
    wheel(-240);
    EXPECT_EQ(Column().TopIndex(), 2);
    wheel(120);
    EXPECT_EQ(Column().TopIndex(), 1);
    wheel(-60);
    EXPECT_EQ(Column().TopIndex(), 1);
    wheel(-60);
    EXPECT_EQ(Column().TopIndex(), 2);

    QTest::mousePress(panel_->Button(CMnPlayDlg::IdDown), Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return Column().TopIndex() == 12 - Column().WholeRows(); }));
    QTest::mouseRelease(panel_->Button(CMnPlayDlg::IdDown), Qt::LeftButton);
}

// A playback that counts the presses the viewer hands it.
class CountingPlayback : public VideoPlayback {
  public:
    explicit CountingPlayback(int& presses) : presses_(presses) {}
    void Open(const std::string&, int, int, PlaybackHost&) override {}
    void Stop() override {}
    State GetState() const override { return State::Stopped; }
    void Press(bool) override { ++presses_; }
    bool CanSeek() const override { return false; }
    void SeekTo(int) override {}
    Progress GetProgress() const override { return {}; }

  private:
    int& presses_;
};

// A recording chosen with the mouse leaves the keyboard with the column; Space
// there still plays it, and the arrow keys still scroll.
TEST_F(BrowserTest, SpaceAfterAMouseChoicePlaysTheRecording) {
    int presses = 0;
    viewer_->SetPlayback(std::make_unique<CountingPlayback>(presses));
    media_.Recording("clip.mp4", {320, 240}, kDay);
    media_.Picture("p.jpg", {64, 48}, Qt::gray, kDay - 60);
    ASSERT_TRUE(EnterAndLoad(2));
    QTest::mouseClick(&Thumbs(), Qt::LeftButton, Qt::NoModifier, Column().ThumbRect(0).center());
    ASSERT_TRUE(RunUntil([&] { return viewer_->IsVideo(); }));
    QTest::keyClick(&Thumbs(), Qt::Key_Space);
    EXPECT_EQ(presses, 1);

    // A picture takes no press.
    QTest::mouseClick(&Thumbs(), Qt::LeftButton, Qt::NoModifier, Column().ThumbRect(1).center());
    ASSERT_TRUE(RunUntil([&] { return viewer_->ShowsPicture(); }));
    QTest::keyClick(&Thumbs(), Qt::Key_Space);
    EXPECT_EQ(presses, 1);
}

// The chosen thumbnail's green frame lies on its four edges, inside the
// column, on the 240-pixel strip (whose column is narrower than a full-size
// thumbnail) and on a wide one; rows not chosen have none.
TEST_F(BrowserTest, ChosenFrameLiesOnTheThumbnailsFourEdges) {
    MakeFive();
    ASSERT_TRUE(EnterAndLoad(5));
    ASSERT_TRUE(Choose(1));
    QImage shown;
    const auto green = [&](int x, int y) {
        const QColor c(shown.pixel(x, y));
        return c.green() > 200 && c.red() < 80 && c.blue() < 80;
    };
    for (const int stripWidth : {240, 400}) {
        SCOPED_TRACE(stripWidth);
        panel_->setGeometry(1920 - stripWidth, 0, stripWidth, 1080);
        shown = Thumbs().grab().toImage();
        const QRect chosen = Column().ThumbRect(1);
        ASSERT_TRUE(shown.rect().contains(chosen));
        const int middleX = chosen.center().x();
        const int middleY = chosen.center().y();
        EXPECT_TRUE(green(chosen.left() + 1, middleY));
        EXPECT_TRUE(green(chosen.right() - 1, middleY));
        EXPECT_TRUE(green(middleX, chosen.top() + 1));
        EXPECT_TRUE(green(middleX, chosen.bottom() - 1));
        EXPECT_FALSE(green(middleX, chosen.top() + 5));
        const QRect other = Column().ThumbRect(0);
        EXPECT_FALSE(green(other.left() + 1, other.center().y()));
        EXPECT_FALSE(green(other.center().x(), other.top() + 1));
    }
}

// On a 1280-pixel screen the strip is 160 wide: every button stays inside it.
TEST_F(BrowserTest, NarrowStripKeepsTheButtonsInside) {
    panel_->setGeometry(1120, 0, 160, 800);
    for (int id = CMnPlayDlg::IdUp; id <= CMnPlayDlg::IdReturn; ++id) {
        EXPECT_TRUE(panel_->rect().contains(panel_->Button(id)->geometry())) << id;
    }
    EXPECT_FALSE(panel_->Button(CMnPlayDlg::IdChoose)
                     ->geometry()
                     .intersects(panel_->Button(CMnPlayDlg::IdReturn)->geometry()));
}

}  // namespace

namespace {

// With the archive's link the rows carry their marks, a failed file's reason
// shows when it is chosen, and "Send again" asks for the chosen file and says
// why when it cannot be sent; without one nothing of it shows.
TEST_F(BrowserTest, ArchiveMarksAndSendAgain) {
    MakeFive();
    std::map<std::string, SendStatus> statuses = {
        {p_[0], {SendMark::Sent, ""}},
        {p_[1], {SendMark::Failed, "status 0xA700 (Refused: Out of resources)"}},
        {p_[2], {SendMark::Waiting, ""}},
        {p_[3], {SendMark::NoPatient, ""}},
    };
    std::vector<std::string> again;
    std::vector<std::string> saved;
    ASSERT_FALSE(panel_->SendAgainButton()->isVisible());
    panel_->SetArchive({[&](const std::string& path) { return statuses[path]; },
                        [&](const std::string& path) {
                            again.push_back(path);
                            return path == p_[3] ? std::string("the file belongs to no patient")
                                                 : std::string();
                        },
                        [&](const std::string& path) { saved.push_back(path); }});
    ASSERT_TRUE(EnterAndLoad(5));
    EXPECT_TRUE(panel_->SendAgainButton()->isVisible());
    EXPECT_GT(Thumbs().geometry().top(), panel_->SendAgainButton()->geometry().bottom());

    // The tag's colour in each row's top-left corner: green, red, amber, grey.
    const QImage shown = Thumbs().grab().toImage();
    const auto tag = [&](int row) {
        const QRect thumb = Column().ThumbRect(row);
        return QColor(shown.pixel(thumb.left() + 6, thumb.top() + 6));
    };
    EXPECT_GT(tag(0).green(), 2 * tag(0).red());
    EXPECT_GT(tag(1).red(), 2 * tag(1).green());
    EXPECT_GT(tag(2).red(), 2 * tag(2).blue());
    EXPECT_GT(tag(2).green(), 2 * tag(2).blue());
    EXPECT_LT(std::abs(tag(3).red() - tag(3).green()), 10) << "no patient is no error";
    EXPECT_LT(std::abs(tag(3).red() - tag(3).blue()), 10);
    EXPECT_GT(tag(3).red(), 40);

    ASSERT_TRUE(Choose(1));
    EXPECT_TRUE(viewer_->Caption().endsWith(
        QStringLiteral("Not sent: status 0xA700 (Refused: Out of resources)")))
        << viewer_->Caption().toStdString();
    panel_->SendAgainButton()->click();
    EXPECT_EQ(again, std::vector<std::string>{p_[1]});
    again.clear();
    ASSERT_TRUE(Choose(3));
    {
        BoxAnswers answers({QMessageBox::Ok});
        panel_->SendAgainButton()->click();
        EXPECT_EQ(answers.texts, std::vector<QString>{
                                     QStringLiteral("Not sent: the file belongs to no patient.")});
    }
    ASSERT_TRUE(Choose(0));
    EXPECT_FALSE(viewer_->Caption().contains(QStringLiteral("Not sent")));

    // The drawing panel saved the chosen picture: the archive hears of it.
    SendWindowMessage(panel_, WM_REFRESH_THUMB);
    EXPECT_EQ(saved, std::vector<std::string>{p_[0]});
}

}  // namespace
