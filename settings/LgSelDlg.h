#pragma once
// The language list: the eight interface languages by their own names in one
// tall-rowed list. A click selects a row; a double click or Enter closes with
// OK and the selection; Escape cancels.

#include <QDialog>

class CMyListCtrl;

class CLgSelDlg : public QDialog {
    Q_OBJECT
  public:
    // `language` only chooses the language of the window title.
    explicit CLgSelDlg(int language, QWidget* parent = nullptr);

    // The selected row, 0 to 7, or -1 when none is selected.
    int Selection() const;
    CMyListCtrl* List() const { return list_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    CMyListCtrl* list_;
};
