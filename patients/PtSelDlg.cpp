/*
 * Builds the picker's rows once in the constructor: ListPatients sorted with SortByName, written
 * from the bottom up below row 0. It then waits for a click or Enter; Choose records the kind of
 * row and the folder name and accepts.
 */
#include "patients/PtSelDlg.h"

#include <QKeyEvent>

#include "patients/PatientRows.h"
#include "store/PatientStore.h"
#include "ui/DialogUnits.h"
#include "ui/MyListCtrl.h"

CPtSelDlg::CPtSelDlg(const std::string& currentPatient, QWidget* owner)
    : QDialog(owner), list_(new CMyListCtrl(this)) {
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(FromDialogUnits(0, 0, 264, 256).size());
    // The list fills the fixed-size dialog.
    list_->setGeometry(rect());
    StylePatientList(*list_, 0x00A0B4B4);
    list_->AddColumn(0, QStringLiteral("Patient Name"), CMyListCtrl::ColumnAlign::Left, 480);
    list_->InsertItem(0, QStringLiteral("DATE SELECT"));

    std::vector<std::string> names;
    for (PatientEntry& patient : ListPatients()) {
        names.push_back(std::move(patient.name));
    }
    SortByName(names);
    // Each name goes in below "DATE SELECT", so the last in order comes first.
    list_->setRowCount(1 + static_cast<int>(names.size()));
    int row = 1;
    for (auto name = names.rbegin(); name != names.rend(); ++name, ++row) {
        // Exact folder names are compared, not shown text.
        const bool current = *name == currentPatient;
        const QString shown = DisplayName(*name);
        // The "(current)" suffix is only shown text; the row keeps the plain folder name for
        // ChosenPatient.
        SetPatientRow(*list_, row, *name, current ? shown + QStringLiteral("  (current)") : shown);
        if (current) {
            list_->SelectItem(row);
            list_->scrollToItem(list_->item(row, 0));
        }
    }
    connect(list_, &CMyListCtrl::ItemClicked, this, &CPtSelDlg::Choose);
}

void CPtSelDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter takes the selected row, which is the current patient when one was marked; Choose
        // ignores a negative index.
        Choose(list_->GetFirstSelectedItem());
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPtSelDlg::Choose(int row) {
    if (row < 0) {
        return;  // below the last row
    }
    chosen_ = row == 0 ? Choice::DateSelect : Choice::Patient;
    // For "DATE SELECT" patient_ stays empty.
    patient_ = row == 0 ? std::string() : RowPatient(*list_, row);
    accept();
}
