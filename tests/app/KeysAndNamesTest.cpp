// The main window's keys and names: F1 (and ? while no text is typed) shows
// each page's keys, which any key, Escape included, or a click closes; the
// home screen's keyboard focus frame; and every picture button named in every
// language.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "app/EscapeFilter.h"
#include "app/HomeLayout.h"
#include "app/KeySheet.h"
#include "app/SorvendiDlg.h"
#include "camera/MnCtrlDlg.h"
#include "settings/DSDlg.h"
#include "settings/LangText.h"
#include "tests/app/MainWindowDriver.h"
#include "tests/common/TempProgramFolder.h"
#include "ui/MyBtn.h"
#include "ui/MyButton.h"

namespace {

class KeysAndNames : public testing::Test {
  protected:
    void SetUp() override {
        program_.Write("syscfg.ini",
                       "[VirtualCamera]\nEnabled=1\nCount=1\nName1=ORVEX Otoscope\n"
                       "VidPid1=3822058F\nFormats1=MJPG 640x480@30\n[Keys]\nPicture=F13,P\n");
        qApp->installEventFilter(&escapeFilter_);
        window_.Initialise();
        ASSERT_TRUE(EndSplash(window_));
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    void TearDown() override { qApp->removeEventFilter(&escapeFilter_); }

    // Through the native window, as a keyboard's key comes.
    void Press(Qt::Key key) { QTest::keyClick(window_.windowHandle(), key, Qt::NoModifier); }
    bool SheetOpen() { return window_.KeySheetWidget()->isVisible(); }
    QStringList SheetKeys() {
        QStringList keys;
        for (const KeyRow& row : window_.KeySheetWidget()->Rows()) {
            keys << row.keys;
        }
        return keys;
    }

    TempProgramFolder program_;
    CSorvendiDlg window_;
    EscapeFilter escapeFilter_{&window_};
};

// Each page's sheet names its own keys; a key closes it without running its
// command (Space takes no picture), Escape and a click close it too.
TEST_F(KeysAndNames, F1ShowsEachPagesKeysAndAnyKeyOrClickClosesIt) {
    constexpr Qt::Key kClick = Qt::Key_unknown;
    const struct {
        int page;
        QStringList keys;
        Qt::Key closer;
    } pages[] = {
        {PageHome, {"\u2190 \u2192", "Enter", "1 \u2013 4", "F1  ?"}, Qt::Key_Escape},
        {PagePatients, {"F1  ?"}, kClick},
        {PagePreview, {"Space", "R", "W", "C", "E", "D", "F13,P", "F14", "F1  ?"}, Qt::Key_Space},
        {PagePlayback,
         {"Space", "\u2190 \u2192", "Home  End", "\u2191 \u2193", "F1  ?"},
         Qt::Key_Escape},
        {PageSettings, {"F1  ?"}, Qt::Key_F1},
    };
    for (const auto& [page, keys, closer] : pages) {
        SCOPED_TRACE(page);
        if (window_.CurrentPage() != page) {
            ASSERT_TRUE(ShowPage(window_, page));
        }
        window_.activateWindow();
        Press(Qt::Key_F1);
        ASSERT_TRUE(RunUntil([&] { return SheetOpen(); }));
        EXPECT_EQ(SheetKeys(), keys);
        for (const KeyRow& row : window_.KeySheetWidget()->Rows()) {
            EXPECT_FALSE(row.action.isEmpty()) << row.keys.toStdString();
        }
        if (closer == kClick) {
            QTest::mouseClick(window_.KeySheetWidget(), Qt::LeftButton);
        } else {
            Press(closer);
        }
        EXPECT_TRUE(RunUntil([&] { return !SheetOpen(); }));
    }
    EXPECT_TRUE(QDir(QString::fromStdString((program_ / "patientdata/default").string()))
                    .entryList(QDir::Files)
                    .isEmpty())
        << "Space closed the sheet and took no picture";

    // The drawing page's sheet: the text tool and undo.
    const std::vector<KeyRow> drawing = PageKeys(PageDrawing, 7, {});
    ASSERT_EQ(drawing.size(), 3u);
    EXPECT_EQ(drawing[0].keys, "T");
    EXPECT_EQ(drawing[0].action, GetLangText(7, 430));
    EXPECT_EQ(drawing[1].keys, "Ctrl+Z");
    EXPECT_EQ(drawing[1].action, GetLangText(7, 323));
}

// ? opens the sheet, except while a text is being typed: there it is a letter.
TEST_F(KeysAndNames, QuestionMarkIsALetterWhileTyping) {
    Press(Qt::Key_Question);
    ASSERT_TRUE(RunUntil([&] { return SheetOpen(); }));
    Press(Qt::Key_A);
    ASSERT_TRUE(RunUntil([&] { return !SheetOpen(); }));

    QLineEdit edit(&window_);
    edit.show();
    edit.setFocus();
    QTest::keyClick(window_.windowHandle(), Qt::Key_Question, Qt::NoModifier);
    RunFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(SheetOpen());
    EXPECT_EQ(edit.text(), "?");
}

// The arrows frame a tile (drawn in green around it), Enter opens it, a
// digit opens its tile.
TEST_F(KeysAndNames, HomeScreenTakesTheKeyboard) {
    EXPECT_EQ(window_.HomeFocus(), -1);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    ASSERT_EQ(window_.HomeFocus(), 1);
    Press(Qt::Key_Left);
    ASSERT_EQ(window_.HomeFocus(), 0);
    const QImage shot = window_.grab().toImage();
    // The frame goes round the tile and its caption, 10 pixels out.
    const HomeLayout layout = ComputeHomeLayout(window_.rect());
    const auto greenLeftOf = [&](int tile) {
        const HomeTile& t = layout.tiles[static_cast<std::size_t>(tile)];
        const QColor c = shot.pixelColor(t.label.left() - 10, t.tile.center().y());
        return c.green() > 150 && c.red() < 180 && c.blue() < 100;
    };
    EXPECT_TRUE(greenLeftOf(0));
    EXPECT_FALSE(greenLeftOf(1));

    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return window_.CurrentPage() == PagePatients; }));
    ASSERT_TRUE(ShowPage(window_, PageHome));
    window_.activateWindow();
    Press(Qt::Key_4);
    EXPECT_TRUE(RunUntil([&] { return window_.CurrentPage() == PageSettings; }));
}

// Every picture button, on every panel and in the dual-screen chooser, has a
// tooltip and the same accessible name, in each language's own words.
TEST_F(KeysAndNames, EveryPictureButtonIsNamedInEveryLanguage) {
    const auto pictureButtons = [](const QWidget& parent) {
        std::vector<const QAbstractButton*> buttons;
        for (const QAbstractButton* button : parent.findChildren<QAbstractButton*>()) {
            if (qobject_cast<const CMyBtn*>(button) || qobject_cast<const CMyButton*>(button)) {
                buttons.push_back(button);
            }
        }
        return buttons;
    };
    std::vector<QString> english;
    for (int language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(language);
        window_.Config().profile.Language = language;
        ASSERT_TRUE(ShowPage(window_, PageSettings));  // names the settings page's
        ASSERT_TRUE(ShowPage(window_, PageHome));      // and the other panels'
        window_.ControlPanel()->SetLanguage();
        CDSDlg chooser(nullptr, language);
        std::vector<const QAbstractButton*> buttons = pictureButtons(window_);
        const std::vector<const QAbstractButton*> layouts = pictureButtons(chooser);
        buttons.insert(buttons.end(), layouts.begin(), layouts.end());
        ASSERT_GE(buttons.size(), 35u);
        int sameAsEnglish = 0;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const QString name = buttons[i]->toolTip();
            EXPECT_FALSE(name.isEmpty()) << buttons[i]->metaObject()->className() << " " << i;
            EXPECT_EQ(buttons[i]->accessibleName(), name);
            if (language == 0) {
                english.push_back(name);
            } else if (i < english.size() && name == english[i]) {
                ++sameAsEnglish;
            }
        }
        EXPECT_LE(sameAsEnglish, 3) << "names left in English";
    }
}

}  // namespace
