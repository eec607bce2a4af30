// The media browser's pickers: the date span the three boxes choose, the
// patient picker's rows and choice, and the two run one after the other.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "patients/BrowsePickers.h"
#include "patients/PtSelDlg.h"
#include "patients/SelDateDlg.h"
#include "tests/common/ModalAnswerer.h"
#include "tests/common/TempProgramFolder.h"
#include "ui/MyListCtrl.h"

namespace fs = std::filesystem;

namespace {

// Returns the first push button whose text equals the given label exactly, or nullptr when there
// is none; callers call click() on the result directly, so each label they look up must exist.
QPushButton* Button(QWidget& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Collects the column-0 text of each row in list order, so a list with no rows gives an empty
// vector.
std::vector<QString> Rows(const CMyListCtrl& list) {
    std::vector<QString> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        rows.push_back(list.GetItemText(row, 0));
    }
    return rows;
}

// Scrolls first so the row's rectangle lies inside the viewport; the click goes to the viewport's
// widget at the cell's centre.
void ClickRow(CMyListCtrl& list, int row) {
    list.scrollToItem(list.item(row, 0));
    const QRect cell = list.visualItemRect(list.item(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace

// Opened on 19 April 2019: the whole of April; each box narrows or widens the span.
TEST(DatePicker, TheBoxesChooseASpanOfDateKeys) {
    // A null year leaves the boxes as opened. Keys read as year*10000 + month*100 + day, with 0
    // for a "--" part; the upper key adds one to the last chosen part, e.g. 2011/12/-- gives
    // 20111200 up to 20111300. A "--" year gives 0 up to the year after the opened one, whatever
    // the month and day say.
    const struct {
        const char* year;
        const char* month;
        const char* day;
        int lower, upper;
    } cases[] = {
        {nullptr, nullptr, nullptr, 20190400, 20190500},  // as opened
        {"2017", "--", "--", 20170000, 20180000},        {"2019", "4", "19", 20190419, 20190420},
        {"2011", "12", "--", 20111200, 20111300},        {"--", "4", "19", 0, 20200000},
        {"2019", "2", "31", 20190231, 20190232},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower);
        // A fresh dialog per case, so no box keeps an earlier case's choice.
        CSelDateDlg dialog(nullptr, {2019, 4, 19});
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Date Selection"));
        if (c.year != nullptr) {
            // The boxes are not editable (checked below), so each string must match an existing
            // entry to be selected.
            dialog.YearBox()->setCurrentText(QString::fromLatin1(c.year));
            dialog.MonthBox()->setCurrentText(QString::fromLatin1(c.month));
            dialog.DayBox()->setCurrentText(QString::fromLatin1(c.day));
        } else {
            EXPECT_EQ(dialog.YearBox()->currentText(), QStringLiteral("2019"));
            EXPECT_EQ(dialog.MonthBox()->currentText(), QStringLiteral("4"));
            EXPECT_EQ(dialog.DayBox()->currentText(), QStringLiteral("--"));
        }
        Button(dialog, QStringLiteral("OK"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Span().lowerKey, c.lower);
        EXPECT_EQ(dialog.Span().upperKey, c.upper);
    }
}

// Opened on 31 January 2024: nine years ending at the opened year after "--"; 13 months and 32
// days are twelve and thirty-one entries after "--".
TEST(DatePicker, OffersNineYearsAndEveryMonthAndDay) {
    CSelDateDlg dialog(nullptr, {2024, 1, 31});
    QStringList years;
    for (int i = 0; i < dialog.YearBox()->count(); ++i) {
        years << dialog.YearBox()->itemText(i);
    }
    EXPECT_EQ(years.join(' '), QStringLiteral("-- 2016 2017 2018 2019 2020 2021 2022 2023 2024"));
    EXPECT_EQ(dialog.MonthBox()->count(), 13);
    EXPECT_EQ(dialog.DayBox()->count(), 32);
    EXPECT_FALSE(dialog.YearBox()->isEditable());

    // "Return" closes the dialog as rejected.
    Button(dialog, QStringLiteral("Return"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// "DATE SELECT" first, then the patients in reverse order of their names; a
// patient who happens to be called "DATE SELECT" is a patient all the same.
class PatientPicker : public ::testing::Test {
  protected:
    // Six folders become patients; readme.txt is a plain file and does not show up as a row.
    void SetUp() override {
        for (const char* name : {"Anna", "Bert", "Carl", "DATE SELECT", "Bed 10", "Bed 9"}) {
            fs::create_directory(folder_ / "patientdata" / name);
        }
        folder_.Write("patientdata/readme.txt", "not a patient");
    }
    TempProgramFolder folder_;
};

TEST_F(PatientPicker, ListsDateSelectThenThePatientsAndMarksTheCurrentOne) {
    CPtSelDlg picker("Bert");
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Dialog"));
    // "Bed 10" comes before "Bed 9", which plain character order would reverse; the current
    // patient's row gets two spaces and "(current)".
    EXPECT_EQ(Rows(*picker.List()),
              (std::vector<QString>{"DATE SELECT", "DATE SELECT", "Carl", "Bert  (current)",
                                    "Bed 10", "Bed 9", "Anna"}));
    // Row 3 counts the command row at index 0.
    EXPECT_EQ(picker.List()->GetFirstSelectedItem(), 3);
}

TEST_F(PatientPicker, AClickReturnsTheKindOfRowAndTheName) {
    // Rows 0 and 1 have the same text; the kind follows from the row's position, not from the
    // text.
    const struct {
        int row;
        CPtSelDlg::Choice kind;
        std::string patient;
    } cases[] = {
        {0, CPtSelDlg::Choice::DateSelect, ""},
        {1, CPtSelDlg::Choice::Patient, "DATE SELECT"},
        {6, CPtSelDlg::Choice::Patient, "Anna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        CPtSelDlg picker("Bert");
        // Shown so the list has a size and ClickRow's cell rectangle can be hit.
        picker.show();
        ClickRow(*picker.List(), c.row);
        // A single click is enough to accept the picker.
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.Chosen(), c.kind);
        EXPECT_EQ(picker.ChosenPatient(), c.patient);
    }
}

TEST_F(PatientPicker, EnterTakesTheCurrentPatient) {
    CPtSelDlg picker("Carl");
    picker.show();
    // No row is clicked: Return takes the row already selected for the current patient.
    QTest::keyClick(&picker, Qt::Key_Return);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.ChosenPatient(), "Carl");
}

TEST(PatientPickerWithoutMediaRoot, OffersOnlyDateSelect) {
    TempProgramFolder folder(false);
    CPtSelDlg picker("default");
    EXPECT_EQ(Rows(*picker.List()), std::vector<QString>{"DATE SELECT"});
}

// The browser's command: a patient, or a span after "DATE SELECT", or nothing
// when either picker is closed.
TEST_F(PatientPicker, TheBrowsersCommandRunsBothPickers) {
    // Case 2 keeps month and day as RunBrowsePickers opened them, with year "--": the span runs
    // from 0 to the key of the next year, e.g. 2025 gives 20260000.
    const struct {
        int row;      // clicked in the patient picker, -1 closes it
        bool dateOk;  // the date picker ends with OK (year "--"), else Return
        BrowseChoice expected;
    } cases[] = {
        {1, false, {BrowseChoice::Kind::Patient, "DATE SELECT"}},
        {0, true, {BrowseChoice::Kind::DateSpan, "", 0, (LocalDate().year + 1) * 10000}},
        {0, false, {}},
        {-1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Answers each modal dialog as it opens, telling the two pickers apart by type; the date
        // picker only comes up after row 0.
        const ModalAnswerer answerer([&](QWidget& modal) {
            if (auto* patients = qobject_cast<CPtSelDlg*>(&modal)) {
                if (c.row < 0) {
                    patients->close();
                } else {
                    ClickRow(*patients->List(), c.row);
                }
            } else if (auto* dates = qobject_cast<CSelDateDlg*>(&modal)) {
                // Index 0 is the "--" year.
                dates->YearBox()->setCurrentIndex(0);
                Button(*dates, c.dateOk ? QStringLiteral("OK") : QStringLiteral("Return"))->click();
            }
        });
        const BrowseChoice choice = RunBrowsePickers(nullptr, "Bert");
        EXPECT_EQ(choice.kind, c.expected.kind);
        EXPECT_EQ(choice.patient, c.expected.patient);
        EXPECT_EQ(choice.lowerKey, c.expected.lowerKey);
        EXPECT_EQ(choice.upperKey, c.expected.upperKey);
    }
}
