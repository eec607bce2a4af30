// The patient panel: its rows and the current patient's mark, making a patient
// current through the real settings code, adding from the name box, deleting
// (asked, off the interface thread, refused while its recording runs, never
// through a link), renaming in place, and the way back home.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "patients/MnUsrDlg.h"
#include "store/IniFile.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"
#include "store/SysConfig.h"
#include "tests/common/ModalAnswerer.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/TreeSnapshot.h"
#include "tests/common/Undeletable.h"
#include "ui/InPlaceEidt.h"
#include "ui/InputDlg.h"
#include "ui/MyButton.h"
#include "ui/MyListCtrl.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

namespace fs = std::filesystem;

namespace {

// The main window's part: it keeps the messages panels post to it.
class MainWindowStandIn : public QWidget {
  public:
    std::vector<std::pair<std::intptr_t, std::intptr_t>> showPages;

  protected:
    void customEvent(QEvent* event) override {
        const WindowMessage* message = WindowMessage::Of(event);
        if (message != nullptr && message->message() == WM_SHOW_PAGE) {
            showPages.emplace_back(message->wParam(), message->lParam());
        }
    }
};

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::StandardButton defaultButton;
};

// Answers the panel's modal windows: questions with `reply`, the name box
// with `typed`; every message box is kept.
class Answers {
  public:
    QMessageBox::StandardButton reply = QMessageBox::No;
    QString typed;
    std::vector<ShownBox> boxes;

    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const ShownBox& box : boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }

  private:
    void Answer(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(
                {box->windowTitle(), box->text(), box->standardButton(box->defaultButton())});
            QAbstractButton* button = box->button(reply);
            (button != nullptr ? button : box->buttons().front())->click();
        } else if (auto* nameBox = qobject_cast<CInputDlg*>(modal)) {
            nameBox->Edit()->setText(typed);
            nameBox->OkButton()->click();
        }
    }
    ModalAnswerer answerer_{[this](QWidget& modal) { Answer(&modal); }};
};

const QString kAskAnna = QStringLiteral("Delete patient \"Anna\" and all of its 2 files?");

class PatientPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"default", "Anna", "Bert"}) {
            fs::create_directory(folder_ / "patientdata" / name);
        }
        folder_.Write("patientdata/Anna/VX20240101120000.jpg", "picture");
        folder_.Write("patientdata/Anna/VX20240101120500.mp4", "recording");
        config_.patientName = "Bert";
        ASSERT_TRUE(SaveSettings(config_, SavePatient));

        panel_ = std::make_unique<CMnUsrDlg>(CMnUsrDlg::Host{[this](const std::string& name) {
                                                                 config_.patientName = name;
                                                                 return SaveSettings(config_,
                                                                                     SavePatient);
                                                             },
                                                             [this] { return recording_; }},
                                             &window_);
        window_.resize(1280, 900);
        panel_->setGeometry(window_.rect());
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        panel_->LoadPatients("Bert");
    }

    CMyListCtrl& List() const { return *panel_->List(); }
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (int row = 1; row < List().GetItemCount(); ++row) {
            names.push_back(List().GetItemText(row, 0).toStdString());
        }
        return names;
    }
    int RowOf(const std::string& shown) const {
        for (int row = 0; row < List().GetItemCount(); ++row) {
            if (List().GetItemText(row, 0).toStdString() == shown) {
                return row;
            }
        }
        return -1;
    }
    std::vector<std::string> MarkedRows() const {
        std::vector<std::string> marked;
        for (int row = 0; row < List().GetItemCount(); ++row) {
            if (!List().GetItemText(row, 1).isEmpty()) {
                marked.push_back(List().GetItemText(row, 0).toStdString() + ": " +
                                 List().GetItemText(row, 1).toStdString());
            }
        }
        return marked;
    }
    QPoint RowCentre(int row) const {
        List().scrollToItem(List().item(row, 0));
        return List().visualItemRect(List().item(row, 0)).center();
    }
    void ClickRow(int row) {
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, RowCentre(row));
    }
    // What a mouse sends: a click, then a second press that is a double click, then its release.
    CInPlaceEidt* DoubleClickRow(int row) {
        const QPoint at = RowCentre(row);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(List().viewport(), Qt::LeftButton, {}, at);
        return List().viewport()->findChild<CInPlaceEidt*>();
    }
    // Presses delete with `row` selected the way the keyboard selects: not made current.
    void DeleteRow(int row) {
        List().SelectItem(row);
        panel_->DeleteButton()->click();
    }
    // The name as the settings file holds it.
    std::string SavedName() const {
        return IniFile::Load(SettingsFilePath()).GetString("Patient", "name").value_or("");
    }

    TempProgramFolder folder_;
    SysConfig config_;
    std::string recording_;
    MainWindowStandIn window_;
    std::unique_ptr<CMnUsrDlg> panel_;
    Answers answers_;
};

}  // namespace

TEST_F(PatientPanelTest, RowsShowTheOldestFirstAndMarkTheCurrentPatient) {
    folder_.Write("patientdata/notes.txt", "not a patient");
    panel_->LoadPatients("Bert");

    EXPECT_EQ(List().GetItemText(0, 0), QStringLiteral("Add a new patient"));
    std::vector<std::string> newestFirst;
    for (const PatientEntry& patient : ListPatients()) {
        newestFirst.insert(newestFirst.begin(), patient.name);
    }
    EXPECT_EQ(RowNames(), newestFirst);
    EXPECT_EQ(RowNames().size(), 3u);
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"Bert: Action"});

    panel_->LoadPatients("BERT");  // a name differing in case is another patient
    EXPECT_TRUE(MarkedRows().empty());

    fs::remove_all(folder_ / "patientdata");
    panel_->LoadPatients("Bert");
    EXPECT_EQ(List().GetItemCount(), 1);
}

// A click makes the row's patient current and saves it at once; the mark
// moves. A folder made by hand with a name no picture can be filed under is
// refused; a click below the last row does nothing.
TEST_F(PatientPanelTest, AClickMakesThePatientCurrentAndSavesIt) {
    ClickRow(RowOf("Anna"));
    EXPECT_EQ(SavedName(), "Anna");
    EXPECT_EQ(panel_->CurrentName(), "Anna");
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"Anna: Action"});

    fs::create_directory(folder_ / "patientdata" / "Anna\u202exet");
    panel_->LoadPatients("Anna");
    ClickRow(RowOf("Anna\ufffdxet"));  // shown with the format character made visible
    EXPECT_EQ(answers_.Texts(), std::vector<QString>{"This name cannot be used for a patient."});
    EXPECT_EQ(SavedName(), "Anna");

    QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                      QPoint(10, List().viewport()->height() - 2));
    EXPECT_EQ(SavedName(), "Anna");
    EXPECT_EQ(answers_.boxes.size(), 1u);
}

// A click on the row of the patient who is already current saves too: a
// settings file deleted or edited meanwhile gets the current patient back.
TEST_F(PatientPanelTest, AClickOnTheCurrentRowSavesAgain) {
    fs::remove(folder_ / "syscfg.ini");
    ClickRow(RowOf("Bert"));
    EXPECT_EQ(SavedName(), "Bert");

    folder_.Write("syscfg.ini", "[Patient]\nname=Anna\n");
    ClickRow(RowOf("Bert"));
    EXPECT_EQ(SavedName(), "Bert");
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"Bert: Action"});
    EXPECT_TRUE(answers_.boxes.empty());
}

TEST_F(PatientPanelTest, ANameThatIsNotUtf8IsMadeCurrentAndDeletedByItsBytes) {
    const std::string name = "M\xfcller";
    fs::create_directory(folder_ / "patientdata" / name);
    folder_.Write("patientdata/" + name + "/VX20240101120000.jpg", "picture");
    panel_->LoadPatients("Bert");

    ClickRow(RowOf("M\ufffdller"));
    EXPECT_NE(folder_.Read("syscfg.ini").find("name=" + name + "\n"), std::string::npos);
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"M\ufffdller: Action"});

    answers_.reply = QMessageBox::Yes;
    panel_->DeleteButton()->click();  // the row clicked is the selected one
    ASSERT_TRUE(RunUntil([&] { return !panel_->Deleting(); }));
    EXPECT_FALSE(fs::exists(folder_ / "patientdata" / name));
    EXPECT_EQ(SavedName(), "default");
}

// The name box's entry is trimmed and checked: a new patient is added at the
// end and made current (saved at once); a refused or existing name adds
// nothing and says why; an empty entry adds nothing silently.
TEST_F(PatientPanelTest, AddingAPatientFromTheNameBox) {
    const struct {
        QString typed;
        std::vector<QString> said;
        std::string added;
    } cases[] = {
        {QStringLiteral("  test01 "), {}, "test01"},
        {QStringLiteral("anna"), {"The patient already exists."}, ""},
        {QStringLiteral("../escaped"), {"This name cannot be used for a patient."}, ""},
        {QStringLiteral("two\nlines"), {"This name cannot be used for a patient."}, ""},
        {QString(), {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        panel_->LoadPatients("Bert");
        const std::vector<std::string> rows = RowNames();
        const TreeSnapshot before = SnapshotTree(folder_.Path());
        answers_.boxes.clear();
        answers_.typed = c.typed;

        ClickRow(0);

        EXPECT_EQ(answers_.Texts(), c.said);
        std::vector<std::string> expectedRows = rows;
        TreeSnapshot expectedTree = before;
        if (!c.added.empty()) {
            expectedRows.push_back(c.added);
            expectedTree["patientdata/" + c.added] = "folder";
        }
        EXPECT_EQ(RowNames(), expectedRows);
        const std::string current = c.added.empty() ? "Bert" : c.added;
        // The settings file the current patient is saved in is no patient's.
        expectedTree.erase("syscfg.ini");
        TreeSnapshot tree = SnapshotTree(folder_.Path());
        tree.erase("syscfg.ini");
        EXPECT_EQ(tree, expectedTree);
        EXPECT_EQ(MarkedRows(), std::vector<std::string>{current + ": Action"});
        EXPECT_EQ(SavedName(), current);
        panel_->LoadPatients("Bert");
        config_.patientName = "Bert";
        ASSERT_TRUE(SaveSettings(config_, SavePatient));
    }
}

// The search box leaves the patients whose name, or a word of it, begins with
// the letters typed, whatever their case; "Add a new patient" stays. Escape
// in the box clears it, and a patient added meanwhile shows with the rest.
TEST_F(PatientPanelTest, TheSearchBoxFindsPatientsByTheirFirstLetters) {
    fs::create_directory(folder_ / "patientdata" / "Jane Doe");
    panel_->LoadPatients("Bert");
    const auto shown = [&] {
        std::vector<std::string> names;
        for (int row = 0; row < List().GetItemCount(); ++row) {
            if (!List().isRowHidden(row)) {
                names.push_back(List().GetItemText(row, 0).toStdString());
            }
        }
        std::sort(names.begin() + 1, names.end());
        return names;
    };
    using Names = std::vector<std::string>;
    const struct {
        const char* typed;
        Names shown;
    } cases[] = {
        {"a", {"Add a new patient", "Anna"}},
        {"AN", {"Add a new patient", "Anna"}},
        {"do", {"Add a new patient", "Jane Doe"}},
        {"j", {"Add a new patient", "Jane Doe"}},
        {"e", {"Add a new patient"}},  // not a first letter
        {"  b ", {"Add a new patient", "Bert"}},
        {"", {"Add a new patient", "Anna", "Bert", "Jane Doe", "default"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        panel_->SearchBox()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(), c.shown);
    }

    panel_->SearchBox()->setText(QStringLiteral("ann"));
    panel_->LoadPatients("Bert");  // the search holds when the rows are made anew
    EXPECT_EQ(shown(), (Names{"Add a new patient", "Anna"}));
    panel_->SearchBox()->setFocus();
    QTest::keyClick(panel_->SearchBox(), Qt::Key_Escape);
    EXPECT_TRUE(panel_->SearchBox()->text().isEmpty());
    EXPECT_EQ(shown().size(), 5u);

    panel_->SearchBox()->setText(QStringLiteral("ann"));
    answers_.typed = QStringLiteral("Zoe");
    ClickRow(0);
    EXPECT_EQ(shown(), (Names{"Add a new patient", "Anna", "Bert", "Jane Doe", "Zoe", "default"}));
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"Zoe: Action"});
}

TEST_F(PatientPanelTest, DeleteAnsweredNoChangesNothing) {
    const TreeSnapshot before = SnapshotTree(folder_.Path());
    DeleteRow(RowOf("Anna"));

    ASSERT_EQ(answers_.boxes.size(), 1u);
    EXPECT_EQ(answers_.boxes[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(answers_.boxes[0].text, kAskAnna);
    EXPECT_EQ(answers_.boxes[0].defaultButton, QMessageBox::No);
    EXPECT_FALSE(panel_->Deleting());
    EXPECT_EQ(SnapshotTree(folder_.Path()), before);
    EXPECT_NE(RowOf("Anna"), -1);

    List().SelectItem(0);  // "Add a new patient" is never deleted
    panel_->DeleteButton()->click();
    List().clearSelection();
    panel_->DeleteButton()->click();
    EXPECT_EQ(answers_.boxes.size(), 1u);
    EXPECT_EQ(SnapshotTree(folder_.Path()), before);
}

// Yes deletes off the interface thread with the panel taking no input; another
// patient than the current one goes and the current one stays.
TEST_F(PatientPanelTest, DeleteAnsweredYesRemovesThatPatientOnly) {
    answers_.reply = QMessageBox::Yes;
    DeleteRow(RowOf("Anna"));
    EXPECT_EQ(answers_.Texts(), std::vector<QString>{kAskAnna});
    EXPECT_TRUE(panel_->Deleting());
    EXPECT_FALSE(List().isEnabled());
    EXPECT_FALSE(panel_->ReturnButton()->isEnabled());

    ASSERT_TRUE(RunUntil([&] { return !panel_->Deleting(); }));
    EXPECT_TRUE(List().isEnabled());
    EXPECT_TRUE(panel_->DeleteButton()->isEnabled());
    EXPECT_FALSE(fs::exists(folder_ / "patientdata/Anna"));
    EXPECT_EQ(RowOf("Anna"), -1);
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"Bert: Action"});
    EXPECT_EQ(SavedName(), "Bert");
    EXPECT_EQ(answers_.boxes.size(), 1u);
}

// Deleting the current patient makes "default" current, its folder made anew.
TEST_F(PatientPanelTest, DeletingTheCurrentPatientMakesDefaultCurrent) {
    fs::remove(folder_ / "patientdata/default");
    panel_->LoadPatients("Bert");
    answers_.reply = QMessageBox::Yes;
    DeleteRow(RowOf("Bert"));
    ASSERT_TRUE(RunUntil([&] { return !panel_->Deleting(); }));

    EXPECT_FALSE(fs::exists(folder_ / "patientdata/Bert"));
    EXPECT_TRUE(fs::is_directory(folder_ / "patientdata/default"));
    EXPECT_EQ(SavedName(), "default");
    EXPECT_EQ(config_.patientName, "default");
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"default: Action"});
}

// A linked patient folder is not deleted through and is not even asked about;
// a file that stays keeps the row. Both say so.
TEST_F(PatientPanelTest, AFailedDeletionKeepsTheRowAndSaysSo) {
    fs::create_directory(folder_ / "elsewhere");
    folder_.Write("elsewhere/letter.txt", "dear");
    fs::create_directory_symlink(folder_ / "elsewhere", folder_ / "patientdata/Linked");
    panel_->LoadPatients("Bert");
    const TreeSnapshot before = SnapshotTree(folder_.Path());
    answers_.reply = QMessageBox::Yes;

    DeleteRow(RowOf("Linked"));
    EXPECT_EQ(answers_.Texts(),
              std::vector<QString>{"Some files of patient \"Linked\" could not be deleted."});
    EXPECT_EQ(SnapshotTree(folder_.Path()), before);
    EXPECT_NE(RowOf("Linked"), -1);

    const Undeletable stuck(folder_ / "patientdata/Anna/VX20240101120000.jpg");
    if (!stuck.Works()) {
        GTEST_SKIP() << "NOT TESTED: a deletion that fails half-way (no way to make a file "
                        "undeletable here)";
    }
    answers_.boxes.clear();
    DeleteRow(RowOf("Anna"));
    ASSERT_TRUE(RunUntil([&] { return answers_.boxes.size() == 2; }));
    EXPECT_EQ(answers_.boxes[1].text,
              QStringLiteral("Some files of patient \"Anna\" could not be deleted."));
    EXPECT_NE(RowOf("Anna"), -1);
    EXPECT_TRUE(fs::exists(folder_ / "patientdata/Anna/VX20240101120000.jpg"));
    EXPECT_EQ(SavedName(), "Bert");
}

// The file a running recording writes is never deleted or moved under it.
TEST_F(PatientPanelTest, ARunningRecordingKeepsItsPatient) {
    recording_ = PatientFolder("Anna") + "/VX20240101120500.mp4";
    const TreeSnapshot before = SnapshotTree(folder_ / "patientdata");
    answers_.reply = QMessageBox::Yes;

    DeleteRow(RowOf("Anna"));
    EXPECT_EQ(answers_.Texts(), std::vector<QString>{"A recording of this patient is running."});
    EXPECT_FALSE(panel_->Deleting());

    CInPlaceEidt* box = DoubleClickRow(RowOf("Anna"));
    ASSERT_NE(box, nullptr);
    box->setText(QStringLiteral("Anna Meyer"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return answers_.boxes.size() == 2; }));
    EXPECT_EQ(answers_.boxes[1].text, QStringLiteral("A recording of this patient is running."));
    EXPECT_EQ(SnapshotTree(folder_ / "patientdata"), before);
}

// A double click edits the name in place (its first click makes the patient
// current, as every click does): the folder is renamed, the current name
// follows, and a name taken by another patient is refused.
TEST_F(PatientPanelTest, ADoubleClickRenamesAndTheCurrentNameFollows) {
    const auto rename = [&](const std::string& from, const QString& to) {
        CInPlaceEidt* box = DoubleClickRow(RowOf(from));
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, to);
        QTest::keyClick(box, Qt::Key_Return);
    };
    rename("Bert", QStringLiteral(" Bert Meyer"));
    ASSERT_TRUE(RunUntil([&] { return fs::exists(folder_ / "patientdata/Bert Meyer"); }));
    EXPECT_TRUE(RunUntil([&] { return RowOf("Bert Meyer") != -1; }));
    EXPECT_FALSE(fs::exists(folder_ / "patientdata/Bert"));
    EXPECT_EQ(SavedName(), "Bert Meyer");
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"Bert Meyer: Action"});

    const TreeSnapshot before = SnapshotTree(folder_ / "patientdata");
    rename("Anna", QStringLiteral("bert meyer"));
    ASSERT_TRUE(RunUntil([&] { return !answers_.boxes.empty(); }));
    EXPECT_EQ(answers_.Texts(), std::vector<QString>{"The patient already exists."});
    EXPECT_EQ(SnapshotTree(folder_ / "patientdata"), before);
    EXPECT_EQ(SavedName(), "Anna");
}

TEST_F(PatientPanelTest, ReturnAsksForTheHomeScreen) {
    panel_->ReturnButton()->click();
    ASSERT_TRUE(RunUntil([&] { return !window_.showPages.empty(); }));
    EXPECT_EQ(window_.showPages[0], (std::pair<std::intptr_t, std::intptr_t>(0, PageHome)));
}

// The panel's layout: the search box and the list under it centred, 800
// pixels wide, the buttons 40 pixels to its right at the bottom.
TEST_F(PatientPanelTest, LayoutFollowsTheSize) {
    panel_->resize(1920, 1080);
    EXPECT_EQ(panel_->SearchBox()->geometry(), QRect(560, 10, 800, 48));
    EXPECT_EQ(List().geometry(), QRect(560, 68, 800, 1002));
    EXPECT_EQ(panel_->DeleteButton()->geometry(), QRect(1400, 880, 80, 80));
    EXPECT_EQ(panel_->ReturnButton()->geometry(), QRect(1400, 980, 80, 80));
}
