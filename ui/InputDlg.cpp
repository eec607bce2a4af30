#include "ui/InputDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/DrawingHelpers.h"

namespace {

// Dialog units of a 24-point dialog font: three times those of the 8-point font
// (1.5 pixels across, 1.625 pixels down per unit).
QRect FromDialogUnits(int x, int y, int width, int height) {
    constexpr double kAcross = 4.5;
    constexpr double kDown = 4.875;
    return {static_cast<int>(x * kAcross), static_cast<int>(y * kDown),
            static_cast<int>(width * kAcross), static_cast<int>(height * kDown)};
}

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
    setFixedSize(FromDialogUnits(0, 0, 153, 35).size());
    label_->setGeometry(FromDialogUnits(66, 0, 69, 8));
    edit_->setGeometry(FromDialogUnits(5, 12, 123, 17));
    ok_->setGeometry(FromDialogUnits(128, 12, 20, 17));

    // The entry is large and bold, black on the button face.
    edit_->setFont(MakePixelFont(QStringLiteral("Arial"), 36, 0, true));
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
