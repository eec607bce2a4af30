#pragma once
// The name box: a small modal pop-up with a label, one edit field and an OK
// button, placed at its owner's top-left corner.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class CInputDlg : public QDialog {
    Q_OBJECT
  public:
    enum Result { IDOK = 1, IDCANCEL = 2 };

    // Without an owner the active main window becomes the owner.
    explicit CInputDlg(QWidget* owner = nullptr);

    void SetLabel(const QString& label) { labelText_ = label; }
    // Runs modally; IDOK or IDCANCEL. After IDOK, Text() holds the entry.
    int DoModal();
    QString Text() const { return text_; }

    QLineEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }

  private:
    void TakeTextAndClose();

    QString text_;
    QString labelText_;
    QLabel* label_;
    QLineEdit* edit_;
    QPushButton* ok_;
};
