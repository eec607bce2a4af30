#include "ui/InputDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/DialogUnits.h"
#include "ui/DrawingHelpers.h"

namespace {

// The box's dialog font is 24 points: three times the 8-point font's units.
constexpr int kFontScale = 3;

}  // namespace

CInputDlg::CInputDlg(QWidget* owner)
    : QDialog(owner != nullptr ? owner : QApplication::activeWindow(),
              Qt::Dialog | Qt::FramelessWindowHint),
      label_(new QLabel(this)),
      edit_(new QLineEdit(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
    setModal(true);
    QFont boxFont = MakeFont(QStringLiteral("MS Shell Dlg"), 24);
    boxFont.setBold(true);
    setFont(boxFont);
    setFixedSize(FromDialogUnits(0, 0, 153, 35, kFontScale).size());
    label_->setGeometry(FromDialogUnits(66, 0, 69, 8, kFontScale));
    edit_->setGeometry(FromDialogUnits(5, 12, 123, 17, kFontScale));
    ok_->setGeometry(FromDialogUnits(128, 12, 20, 17, kFontScale));

    // The entry is large and bold, black on the button face.
    edit_->setFont(MakePixelFont(kFontFamily, 36, 0, true));
    QPalette colours = edit_->palette();
    colours.setColor(QPalette::Base, palette().color(QPalette::Button));
    colours.setColor(QPalette::Text, Qt::black);
    edit_->setPalette(colours);

    ok_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &CInputDlg::TakeTextAndClose);
    // Enter in the field acts as the OK button, so a typed name is never dropped.
    connect(edit_, &QLineEdit::returnPressed, this, &CInputDlg::TakeTextAndClose);
}

int CInputDlg::DoModal() {
    label_->setText(labelText_);
    edit_->clear();
    text_.clear();
    if (QWidget* owner = parentWidget()) {
        move(owner->mapToGlobal(QPoint(0, 0)));
    }
    edit_->setFocus();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CInputDlg::TakeTextAndClose() {
    text_ = edit_->text();
    accept();
}
