#pragma once
// The patient picker: "DATE SELECT" and below it every patient. A click on a
// row closes it with that row; the close box cancels. The current patient is
// marked and chosen beforehand, so Enter takes it.

#include <QDialog>
#include <string>

class CMyListCtrl;

class CPtSelDlg : public QDialog {
    Q_OBJECT
  public:
    enum class Choice { None, DateSelect, Patient };

    // Reads the patients from the disk now.
    explicit CPtSelDlg(const std::string& currentPatient, QWidget* owner = nullptr);

    // After OK: the kind of row, and for a patient its folder's exact name.
    Choice Chosen() const { return chosen_; }
    const std::string& ChosenPatient() const { return patient_; }

    CMyListCtrl* List() const { return list_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Choose(int row);

    CMyListCtrl* list_;
    Choice chosen_ = Choice::None;
    std::string patient_;
};
