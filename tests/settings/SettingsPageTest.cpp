// The settings page as the main window holds it: clicks, the two dialogs
// answered while they are open, Return saving the Profile section, a save that
// fails, and a missing Return picture.

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>

#include "settings/DSDlg.h"
#include "settings/LgSelDlg.h"
#include "settings/MnSetDlg.h"
#include "tests/common/ModalAnswerer.h"
#include "tests/common/MouseInput.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "ui/MyButton.h"
#include "ui/MyListCtrl.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

namespace {

// Stands in for the main window: counts the requests for the home page.
class PageHost : public QWidget {
  public:
    int homeRequests = 0;

  protected:
    void customEvent(QEvent* event) override {
        if (const WindowMessage* m = WindowMessage::Of(event)) {
            homeRequests += m->message() == WM_SHOW_PAGE && m->lParam() == PageHome ? 1 : 0;
        }
    }
};

// Every file below a folder with its bytes, to see that nothing changed on disk.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().string()] = {std::istreambuf_iterator<char>(in), {}};
        } else if (!entry.is_symlink()) {
            files[entry.path().string()] = "<folder>";
        }
    }
    return files;
}

class SettingsPage : public ::testing::Test {
  protected:
    explicit SettingsPage(bool withPictures = true) {
        if (withPictures) {
            std::filesystem::create_directory_symlink(ORVEX_PROGRAM_DIR "/src", folder_ / "src");
        }
        page_ = new CMnSetDlg(
            config_.profile, [this] { return SaveSettings(config_, SaveProfile); }, &host_);
        host_.resize(1920, 1080);
        page_->setGeometry(host_.rect());
        page_->show();
        host_.show();
    }

    // Loads the settings file as the main window does and shows the page.
    void Open(const std::string& ini) {
        if (!ini.empty()) {
            folder_.Write("syscfg.ini", ini);
        }
        LoadSettings(config_);
        page_->LoadFromProfile();
    }

    const SettingGroup& Group(int g) const {
        return page_->Model().GetGroups()[static_cast<std::size_t>(g)];
    }
    QPoint Centre(int g, int k) const {
        return Group(g).options[static_cast<std::size_t>(k)].rect.center();
    }
    bool Marked(int g, int k) const { return Group(g).options[static_cast<std::size_t>(k)].marked; }
    void Click(int g, int k) { QTest::mouseClick(page_, Qt::LeftButton, {}, Centre(g, k)); }
    // Waits until no dialog is open and nothing the page posted is pending.
    static bool Settled() {
        return RunUntil([] { return QApplication::activeModalWidget() == nullptr; },
                        std::chrono::seconds(10)) &&
               (QCoreApplication::processEvents(), QApplication::activeModalWidget() == nullptr);
    }

    TempProgramFolder folder_;
    SysConfig config_;
    PageHost host_;
    CMnSetDlg* page_;
};

TEST_F(SettingsPage, DoubleClickOnDeutschRelabelsThePageAndReturnSavesIt) {
    Open("[Profile]\nLanguage=0\n");
    // The double click on the Language option asks once: one list opens, not a
    // second inside the first.
    ModalAnswerer answerer([](QWidget& modal) {
        auto* list = qobject_cast<CLgSelDlg*>(&modal);
        ASSERT_NE(list, nullptr);
        CMyListCtrl& rows = *list->List();
        DoubleClick(*rows.viewport(), rows.visualRect(rows.model()->index(7, 0)).center());
    });
    DoubleClick(*page_, Centre(GroupLanguage, 0));
    ASSERT_TRUE(RunUntil([&] { return page_->Model().Language() == 7; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(answerer.Count(), 1);

    EXPECT_EQ(Group(GroupLanguage).title, "Sprache");
    EXPECT_EQ(Group(GroupRatio).title, QString::fromUtf8("Bildschirmverhältnis"));
    EXPECT_EQ(Group(GroupDual).options[0].text, "Ein");
    EXPECT_FALSE(Marked(GroupLanguage, 0));
    // Saved only on Return.
    EXPECT_EQ(config_.profile.Language, 0);
    EXPECT_EQ(folder_.Read("syscfg.ini"), "[Profile]\nLanguage=0\n");

    QTest::mouseClick(page_->ReturnButton(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return host_.homeRequests == 1; }));
    EXPECT_EQ(config_.profile.Language, 7);
    EXPECT_EQ(folder_.Read("syscfg.ini"),
              "[Profile]\nLanguage=7\nVideoMode=0\nScreenRation=0\nImageRotary=0\nDualScreen=0\n"
              "WIFI=0\n");
}

// On a 1920 x 1080 client the five rows of the page's own design lie 95 apart
// from y 200, their options from x 750; the Video row follows below them.
// Looked at in the painted page: each row's first plate fills exactly its 60
// rows of pixels.
TEST_F(SettingsPage, RowsLieAtTheirPlacesOnTheScreen) {
    Open("[Profile]\nScreenRation=1\n");
    const QImage shown = page_->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(1920, 1080));
    const auto white = [&](int y) { return shown.pixel(780, y) == qRgb(255, 255, 255); };
    const int kTops[kSettingGroupCount] = {200, 295, 390, 485, 580, 675};
    for (int g = 0; g < kSettingGroupCount; ++g) {
        const int top = kTops[g];
        EXPECT_EQ(Group(g).options[0].rect.topLeft(), QPoint(750, top)) << g;
        EXPECT_TRUE(white(top - 2)) << g;
        EXPECT_FALSE(white(top + 1)) << g;
        EXPECT_FALSE(white(top + 58)) << g;
        EXPECT_TRUE(white(top + 62)) << g;
    }
}

TEST_F(SettingsPage, DialogAnswersDecideTheMarks) {
    const struct {
        const char* name;
        int stored;  // DualScreen
        int option;  // Dual Screen's option clicked
        int answer;  // layout button clicked in the chooser; -1 Escape
        int layout;
        bool on;
    } kCases[] = {
        {"on, layout 4", 0, 0, 4, 4, true},
        {"on, layout S1", 3, 0, 0, 0, false},
        {"on, Escape from off", 0, 0, -1, 0, false},
        {"on, Escape from 3", 3, 0, -1, 3, true},
    };
    for (const auto& c : kCases) {
        Open("[Profile]\nDualScreen=" + std::to_string(c.stored) + "\n");
        int heldWhenOpened = -1;
        ModalAnswerer answerer([&](QWidget& modal) {
            auto* chooser = qobject_cast<CDSDlg*>(&modal);
            ASSERT_NE(chooser, nullptr);
            for (int layout = 0; layout < kDualScreenLayouts; ++layout) {
                heldWhenOpened = chooser->Button(layout)->IsHeld() ? layout : heldWhenOpened;
            }
            if (c.answer >= 0) {
                chooser->Button(c.answer)->click();
            } else {
                QTest::keyClick(chooser, Qt::Key_Escape);
            }
        });
        Click(GroupDual, c.option);
        ASSERT_TRUE(RunUntil([&] { return answerer.Count() == 1; })) << c.name;
        ASSERT_TRUE(Settled()) << c.name;
        EXPECT_EQ(heldWhenOpened, c.stored) << c.name;
        EXPECT_EQ(page_->Model().LayoutNumber(), c.layout) << c.name;
        EXPECT_EQ(Marked(GroupDual, 0), c.on) << c.name;
        EXPECT_EQ(Marked(GroupDual, 1), !c.on) << c.name;
    }

    // "Off" needs no chooser; a cancelled language list leaves Language unmarked.
    Open("[Profile]\nDualScreen=3\n");
    bool languageList = false;
    ModalAnswerer escape([&](QWidget& modal) {
        languageList = qobject_cast<CLgSelDlg*>(&modal) != nullptr;
        QTest::keyClick(&modal, Qt::Key_Escape);
    });
    Click(GroupDual, 1);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(escape.Count(), 0);
    EXPECT_EQ(page_->Model().LayoutNumber(), 0);
    Click(GroupLanguage, 0);
    ASSERT_TRUE(RunUntil([&] { return escape.Count() == 1; }));
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(languageList);
    EXPECT_TRUE(Marked(GroupDual, 1));
    EXPECT_FALSE(Marked(GroupLanguage, 0));
    EXPECT_EQ(page_->Model().Language(), 0);
}

TEST_F(SettingsPage, ReturnWritesProfileAndKeepsEveryOtherLine) {
    const std::string others =
        "; ORVEX settings\r\n[UVCConfig]\r\nindex=2\r\nname=Scope  HD\r\ndataformat=5\r\n\r\n"
        "[Patient]\r\nname=Müller, Anna\r\n[WifiCamera]\r\nAddress=127.0.0.1\r\nPort=8080\r\n";
    Open(others + "[Profile]\r\nWIFI=-1\r\nScreenRation=7\r\nVideoMode=1\r\n");
    Click(GroupRotary, 0);
    Click(GroupRotary, 1);
    Click(GroupDual, 1);  // no dialog
    ASSERT_TRUE(Settled());
    QTest::mouseClick(page_->ReturnButton(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return host_.homeRequests == 1; }));
    // Stored keys keep their places; the missing ones follow in the table's order.
    EXPECT_EQ(folder_.Read("syscfg.ini"),
              others +
                  "[Profile]\r\nWIFI=-1\r\nScreenRation=7\r\nVideoMode=1\r\nLanguage=0\r\n"
                  "ImageRotary=3\r\nDualScreen=0\r\n");

    std::filesystem::remove(folder_ / "syscfg.ini");
    folder_.Write("syscfg.ini", others);
    Open("");
    Click(GroupRatio, 1);
    Click(GroupWifi, 0);
    QTest::mouseClick(page_->ReturnButton(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return host_.homeRequests == 2; }));
    EXPECT_EQ(folder_.Read("syscfg.ini"),
              others +
                  "[Profile]\r\nVideoMode=0\r\nLanguage=0\r\nScreenRation=1\r\nImageRotary=0\r\n"
                  "DualScreen=0\r\nWIFI=1\r\n");
}

TEST_F(SettingsPage, AFailedSaveWarnsOnceKeepsTheChoicesAndGoesHome) {
    Open("");
    // A folder where the settings file should be: it cannot be replaced.
    std::filesystem::create_directory(folder_ / "syscfg.ini");
    folder_.Write("syscfg.ini/keep", "x");
    const auto before = Snapshot(folder_.Path());
    QString warning;
    ModalAnswerer answerer([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        warning = box->text();
        box->accept();
    });
    Click(GroupRatio, 1);
    DoubleClick(*page_->ReturnButton());
    ASSERT_TRUE(RunUntil([&] { return host_.homeRequests > 0; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(answerer.Count(), 1);
    EXPECT_EQ(host_.homeRequests, 1);
    EXPECT_EQ(warning, "The settings could not be saved to syscfg.ini.");
    EXPECT_EQ(config_.profile.ScreenRation, 1);  // kept for the rest of the run
    EXPECT_EQ(Snapshot(folder_.Path()), before);
}

class SettingsPageWithoutPictures : public SettingsPage {
  protected:
    SettingsPageWithoutPictures() : SettingsPage(false) {}
};

TEST_F(SettingsPageWithoutPictures, ReturnKeepsItsPlaceAndWorks) {
    Open("");
    CMyButton& back = *page_->ReturnButton();
    EXPECT_EQ(back.geometry(), QRect(1720, 880, 80, 80));
    EXPECT_TRUE(back.isVisible());
    QTest::mouseClick(&back, Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return host_.homeRequests == 1; }));
}

}  // namespace
