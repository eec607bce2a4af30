/*
 * Builds the date picker: three drop-down boxes whose indices, not their texts, go to
 * ComputeDateSpan on OK. Entry 0 ("--") therefore means any, and the year box lists the last
 * kOfferedYears years ending with today's. Positions are given in dialog units scaled by 3/2.
 * Return rejects, and the span is set only on OK.
 */
#include "patients/SelDateDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "ui/DialogUnits.h"
#include "ui/DrawingHelpers.h"

namespace {

// The dialog's font is 12 points: 3 / 2 of the 8-point font's units.
QRect Units(int x, int y, int width, int height) {
    return FromDialogUnits(x, y, width, height, 3, 2);
}

// A drop-down list (no typing: only a listed entry can be chosen) with "--"
// first and the numbers `first` to `last`.
QComboBox* MakeBox(QWidget* parent, int first, int last, const QRect& at) {
    auto* box = new QComboBox(parent);
    box->addItem(QStringLiteral("--"));
    for (int n = first; n <= last; ++n) {
        box->addItem(QString::number(n));
    }
    box->setGeometry(at);
    return box;
}

void AddLabel(QWidget* parent, const char* text, const QRect& at) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(at);
}

}  // namespace

CSelDateDlg::CSelDateDlg(QWidget* owner, CalendarDate today)
    : QDialog(owner),
      currentYear_(today.year),
      year_(MakeBox(this, today.year - kOfferedYears + 1, today.year, Units(27, 17, 30, 12))),
      month_(MakeBox(this, 1, 12, Units(90, 17, 30, 12))),
      day_(MakeBox(this, 1, 31, Units(147, 17, 30, 12))) {
    setWindowTitle(QStringLiteral("Date Selection"));
    setFont(MakeFont(QStringLiteral("MS Shell Dlg"), 12));
    setFixedSize(Units(0, 0, 214, 72).size());
    AddLabel(this, "Year:", Units(8, 21, 19, 8));
    AddLabel(this, "Month:", Units(66, 21, 25, 8));
    AddLabel(this, "Day:", Units(131, 21, 17, 8));
    // The boxes start on the current year and month with any day, so OK at once gives the whole
    // current month.
    year_->setCurrentIndex(kOfferedYears);
    month_->setCurrentIndex(today.month);
    day_->setCurrentIndex(0);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(Units(186, 15, 21, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CSelDateDlg::OnOk);
    auto* back = new QPushButton(QStringLiteral("Return"), this);
    back->setGeometry(Units(178, 39, 29, 26));
    // Return is not an auto-default button, so Enter goes to OK.
    back->setAutoDefault(false);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void CSelDateDlg::OnOk() {
    // currentYear_ comes from the constructor, so the indices map to the same years the box lists.
    span_ = ComputeDateSpan(year_->currentIndex(), month_->currentIndex(), day_->currentIndex(),
                            currentYear_);
    accept();
}
