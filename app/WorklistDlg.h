#pragma once
// The worklist's patients of today to choose from: the dialog opens at once
// with "Asking the worklist…" while the query runs off the interface thread,
// then lists the answer (name, id, birth date, time, procedure) or says why
// there is none.

#include <QDialog>
#include <vector>

#include "app/Archive.h"

class QLabel;
class QListWidget;
class QPushButton;

class WorklistDlg : public QDialog {
  public:
    explicit WorklistDlg(QWidget* parent = nullptr);

    // The query's answer arrived.
    void ShowAnswer(Archive::WorklistAnswer answer);
    // The entry chosen when the dialog was accepted.
    const WorklistEntry* Chosen() const;
    QListWidget* List() const { return list_; }

  private:
    QLabel* status_;
    QListWidget* list_;
    QPushButton* choose_;
    std::vector<WorklistEntry> entries_;
};

// One row of the list: "Doe Jane   P-17   1980-01-02   09:30   Ear examination".
QString WorklistRowText(const WorklistEntry& entry);
