/*
 * Shows worklist entries in a dialog and turns the user's pick back into an entry. The constructor
 * builds the dialog with an empty list and the Choose button off. ShowAnswer later fills the list
 * and the status line from a query answer. Chosen maps the list's current row back to the stored
 * entries. Rows and entries_ stay index-aligned because ShowAnswer rebuilds both together.
 */
#include "app/WorklistDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QString WorklistRowText(const WorklistEntry& entry) {
    // The id is always a column, even when empty; the name goes through ReadableName first.
    QStringList parts{QString::fromStdString(ReadableName(entry.patient.name)),
                      QString::fromStdString(entry.patient.id)};
    const std::string& birth = entry.patient.birthDate;
    // Only an eight-character date is taken as year, month and day, so 19800102 shows as
    // 1980-01-02; any other length is left out instead of being shown raw.
    if (birth.size() == 8) {
        parts << QString::fromStdString(birth.substr(0, 4) + "-" + birth.substr(4, 2) + "-" +
                                        birth.substr(6, 2));
    }
    // The first four characters become HH:MM, so 093000 shows as 09:30; a shorter time is left
    // out.
    if (entry.startTime.size() >= 4) {
        parts << QString::fromStdString(entry.startTime.substr(0, 2) + ":" +
                                        entry.startTime.substr(2, 2));
    }
    if (!entry.procedure.empty()) {
        parts << QString::fromStdString(entry.procedure);
    }
    return parts.join(QStringLiteral("   "));
}

WorklistDlg::WorklistDlg(QWidget* parent)
    : QDialog(parent),
      status_(new QLabel(QStringLiteral("Asking the worklist…"), this)),
      list_(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("Worklist"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    choose_ = buttons->addButton(QStringLiteral("Choose"), QDialogButtonBox::AcceptRole);
    choose_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Clearing the list reports row -1, which turns Choose off again.
    connect(list_, &QListWidget::currentRowChanged, this,
            [this](int row) { choose_->setEnabled(row >= 0); });
    // A double-click accepts at once, with the clicked row already current.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(720, 480);
}

void WorklistDlg::ShowAnswer(Archive::WorklistAnswer answer) {
    entries_ = std::move(answer.entries);
    // The old rows go first so the list always matches the new entries_.
    list_->clear();
    // Entries are listed even when the answer is not ok; the status line then carries the error.
    for (const WorklistEntry& entry : entries_) {
        list_->addItem(WorklistRowText(entry));
    }
    if (!answer.ok) {
        status_->setText(QStringLiteral("The worklist cannot be asked: ") +
                         QString::fromStdString(answer.error));
    } else if (entries_.empty()) {
        status_->setText(QStringLiteral("No patient is scheduled for today."));
    } else {
        status_->setText(QStringLiteral("Scheduled for today:"));
        // Selecting row 0 fires currentRowChanged, which enables Choose.
        list_->setCurrentRow(0);
    }
}

const WorklistEntry* WorklistDlg::Chosen() const {
    const int row = list_->currentRow();
    // The bounds check guards against a row with no matching entry. The pointer stays valid until
    // the next ShowAnswer or until the dialog is destroyed.
    return row >= 0 && row < static_cast<int>(entries_.size())
               ? &entries_[static_cast<std::size_t>(row)]
               : nullptr;
}
