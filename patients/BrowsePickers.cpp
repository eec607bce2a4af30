/*
 * Runs the patient picker and, when its "DATE SELECT" row is taken, the date picker, and turns the
 * outcome into a BrowseChoice; a cancel at either step returns the default, empty choice.
 */
#include "patients/BrowsePickers.h"

#include "patients/PtSelDlg.h"
#include "patients/SelDateDlg.h"

BrowseChoice RunBrowsePickers(QWidget* owner, const std::string& currentPatient) {
    CPtSelDlg patients(currentPatient, owner);
    if (patients.exec() != QDialog::Accepted) {
        return {};
    }
    if (patients.Chosen() == CPtSelDlg::Choice::Patient) {
        return {BrowseChoice::Kind::Patient, patients.ChosenPatient()};
    }
    CSelDateDlg dates(owner);
    if (dates.exec() != QDialog::Accepted) {
        return {};
    }
    return {BrowseChoice::Kind::DateSpan, {}, dates.Span().lowerKey, dates.Span().upperKey};
}
