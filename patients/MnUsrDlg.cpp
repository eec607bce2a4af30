/*
 * Drives the patient panel. LoadPatients builds the rows from the disk, marks the current patient
 * and reapplies the search filter. Clicks, double clicks and the buttons then add, select, rename
 * or delete patients through the store, and they report a new current patient through the host's
 * setCurrentPatient. Renaming runs in two steps: StartRename opens an in-place editor, and its
 * WM_INPLACE_DONE message arrives in customEvent and is finished by a queued call. Deleting runs
 * on a worker thread, and its result returns through a queued OnDeleted that joins the thread; the
 * panel takes no list or button input until then.
 */
#include "patients/MnUsrDlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <utility>

#include "patients/PatientRows.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"
#include "ui/DrawingHelpers.h"
#include "ui/EscapeExemption.h"
#include "ui/InPlaceEidt.h"
#include "ui/InputDlg.h"
#include "ui/MyButton.h"
#include "ui/MyListCtrl.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

namespace {

// Text put in the State column of the current patient's row.
constexpr char kCurrentMark[] = "Action";
const QString kAddRow = QStringLiteral("Add a new patient");
// Width of the centred column that the search box and the list share; see resizeEvent.
constexpr int kListWidth = 800;
constexpr int kSearchHeight = 48;

const QString kUnusable = QStringLiteral("This name cannot be used for a patient.");
const QString kExists = QStringLiteral("The patient already exists.");
const QString kNotCreated = QStringLiteral("The patient folder could not be created.");
const QString kNotRenamed = QStringLiteral("The patient folder could not be renamed.");
const QString kNotSaved = QStringLiteral("The current patient could not be saved in syscfg.ini.");
const QString kRecording = QStringLiteral("A recording of this patient is running.");
const QString kAskDelete = QStringLiteral("Delete patient \"%1\" and all of its %2 files?");
const QString kNotDeleted = QStringLiteral("Some files of patient \"%1\" could not be deleted.");

// Why a name was not taken; `failed` when the file system refused it.
QString RefusalText(PatientChange change, const QString& failed) {
    // Only Unusable and Exists have their own texts; every other outcome gets the caller's
    // file-system text, which differs between adding and renaming.
    switch (change) {
        case PatientChange::Unusable:
            return kUnusable;
        case PatientChange::Exists:
            return kExists;
        default:
            return failed;
    }
}

}  // namespace

CMnUsrDlg::CMnUsrDlg(Host host, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      search_(new QLineEdit(this)),
      list_(new CMyListCtrl(this)),
      delete_(new CMyButton(this)),
      return_(new CMyButton(this)) {
    // Colour in the 0x00BBGGRR form that StylePatientList takes.
    StylePatientList(*list_, 0x00A0B4A0);
    using Align = CMyListCtrl::ColumnAlign;
    list_->AddColumn(0, QStringLiteral("Patient Name"), Align::Left, 480);
    list_->AddColumn(1, QStringLiteral("State"), Align::Left, 150);
    delete_->SetImages(QStringLiteral("USR_DET.png"), QString());
    return_->SetImages(QStringLiteral("USR_RETURN.png"), QString());
    // Row 0 is the add row from the start, so every loop over patients begins at row 1.
    list_->InsertItem(0, kAddRow);
    search_->setPlaceholderText(QStringLiteral("Find a patient"));
    search_->setFont(MakePixelFont(kFontFamily, 28, 0, false));
    search_->setClearButtonEnabled(true);
    search_->setTextMargins(8, 0, 8, 0);
    // Escape reaches the box, where it clears the search.
    LetEscapeCancel(search_);
    // The filter below swallows Escape, so it clears the text and goes no further.
    search_->installEventFilter(this);
    // Each change of the typed text refilters the rows at once.
    connect(search_, &QLineEdit::textChanged, this, &CMnUsrDlg::ApplySearch);

    connect(list_, &CMyListCtrl::ItemClicked, this, &CMnUsrDlg::OnListClick);
    connect(list_, &CMyListCtrl::ItemDoubleClicked, this, &CMnUsrDlg::StartRename);
    connect(delete_, &CMyButton::clicked, this, &CMnUsrDlg::OnDelete);
    connect(return_, &CMyButton::clicked, this,
            [this] { PostWindowMessage(window(), WM_SHOW_PAGE, 0, PageHome); });
    // The worklist callback is optional; without it worklist_ stays null, and resizeEvent checks
    // for that.
    if (host_.worklist) {
        worklist_ = new QPushButton(QStringLiteral("Worklist"), this);
        connect(worklist_, &QPushButton::clicked, this, [this] { host_.worklist(); });
    }
}

CMnUsrDlg::~CMnUsrDlg() {
    // A deletion is never cut off halfway; its posted result is dropped with the panel.
    if (deleter_.joinable()) {
        deleter_.join();
    }
}

void CMnUsrDlg::resizeEvent(QResizeEvent* /*event*/) {
    const int w = width();
    const int h = height();
    // Example: at width 1280 the search box and list run from x 240 to 1040, and the buttons at
    // (w+880)/2 = 1080 sit 40 pixels right of the list.
    search_->setGeometry((w - kListWidth) / 2, 10, kListWidth, kSearchHeight);
    // 10 pixels above the 48-pixel search box and 10 below it, so the list starts at 68.
    const int listTop = 20 + kSearchHeight;
    list_->setGeometry((w - kListWidth) / 2, listTop, kListWidth, h - listTop - 10);
    delete_->setGeometry((w + 880) / 2, h - 200, 80, 80);
    return_->setGeometry((w + 880) / 2, h - 100, 80, 80);
    if (worklist_ != nullptr) {
        worklist_->setGeometry((w + 880) / 2, 10, 120, 40);
    }
}

void CMnUsrDlg::paintEvent(QPaintEvent* /*event*/) {
    QPainter(this).fillRect(rect(), Qt::white);
}

void CMnUsrDlg::LoadPatients(const std::string& currentName) {
    current_ = currentName;
    // Repainting is off while the rows are rebuilt, so the list is not redrawn once per row.
    list_->setUpdatesEnabled(false);
    list_->DeleteAllItems();
    // DeleteAllItems also removed the add row, so it is put back first.
    list_->InsertItem(0, kAddRow);
    // Newest first, each put in at row 1: the list shows the oldest first.
    const std::vector<PatientEntry> patients = ListPatients();
    list_->setRowCount(1 + static_cast<int>(patients.size()));
    int row = 1;
    // Walking from the back puts the last entry of ListPatients in row 1 and its first entry in
    // the bottom row.
    for (auto patient = patients.rbegin(); patient != patients.rend(); ++patient, ++row) {
        SetPatientRow(*list_, row, patient->name, DisplayName(patient->name));
    }
    MarkCurrentRow();
    // The search text is not cleared on a reload, so the filter is applied again to the new rows.
    ApplySearch();
    list_->setUpdatesEnabled(true);
}

void CMnUsrDlg::ApplySearch() {
    const QString typed = search_->text();
    // Row 0 is never hidden, so adding stays possible while a filter is on.
    for (int row = 1; row < list_->GetItemCount(); ++row) {
        // Matching uses the shown text in column 0, not the kept folder name.
        list_->setRowHidden(row, !MatchesPatientSearch(list_->GetItemText(row, 0), typed));
    }
}

bool CMnUsrDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only Escape in the search box is caught; returning true keeps it from the box and the panel.
    if (watched == search_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        search_->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CMnUsrDlg::MarkCurrentRow() {
    const QString mark = QString::fromLatin1(kCurrentMark);
    for (int row = 1; row < list_->GetItemCount(); ++row) {
        // Compares the kept folder name, so a name whose shown text has replaced characters is
        // still found.
        const QString wanted = RowPatient(*list_, row) == current_ ? mark : QString();
        // Only cells whose text differs are written.
        if (list_->GetItemText(row, 1) != wanted) {
            list_->SetItemText(row, 1, wanted);
        }
    }
}

void CMnUsrDlg::OnListClick(int row) {
    // A negative row is ignored, as is any other row that is not a patient row.
    if (row == 0) {
        AddPatientFromNameBox();
    } else if (row > 0) {
        MakeCurrent(row);
    }
}

void CMnUsrDlg::AddPatientFromNameBox() {
    CInputDlg box(window());
    box.SetLabel(QStringLiteral("PATIENT"));
    // A cancel or an empty name does nothing.
    if (box.DoModal() != CInputDlg::IDOK || box.Text().isEmpty()) {
        return;
    }
    const PatientResult added = AddPatient(box.Text().toStdString());
    if (added.change == PatientChange::Done) {
        // The new patient is the one about to be examined: current, and in view.
        search_->clear();
        // The row is appended at the bottom, not reloaded; it takes its place in the store's order
        // only at the next LoadPatients. The row and the settings use added.name as the store
        // returns it, not the typed text.
        const int row = AppendPatientRow(*list_, added.name, DisplayName(added.name));
        SetCurrent(added.name);
        MarkCurrentRow();
        list_->scrollToItem(list_->item(row, 0));
    } else {
        // Any refusal other than Unusable or Exists is reported as a folder that could not be
        // created.
        Warn(RefusalText(added.change, kNotCreated));
    }
}

void CMnUsrDlg::MakeCurrent(int row) {
    const std::string name = RowPatient(*list_, row);
    // A folder made by hand may hold a name that no picture can be filed under.
    if (!IsValidPatientName(name)) {
        Warn(kUnusable);
        return;
    }
    // Saved on every click, also on the current row: that puts back a settings
    // file deleted or edited since.
    SetCurrent(name);
    MarkCurrentRow();
}

void CMnUsrDlg::SetCurrent(const std::string& name) {
    current_ = name;
    // current_ changes even when saving fails, so the mark follows the click either way.
    if (!host_.setCurrentPatient(name)) {
        Warn(kNotSaved);
    }
}

bool CMnUsrDlg::IsRecording(const std::string& name) const {
    return IsFileOfPatient(host_.recordingFile(), name);
}

void CMnUsrDlg::OnDelete() {
    const int row = list_->GetFirstSelectedItem();
    // Refuses the add row, any negative index and a second deletion while one runs.
    if (row < 1 || Deleting()) {
        return;
    }
    const std::string name = RowPatient(*list_, row);
    const QString shown = DisplayName(name);
    if (IsRecording(name)) {
        Warn(kRecording);
        return;
    }
    // The files are counted before the question, so it can say how many will go.
    const std::optional<std::int64_t> files = CountPatientFiles(name);
    if (!files) {  // a linked folder, or one that cannot be read
        Warn(kNotDeleted.arg(shown));
        // Reloaded so the list matches the disk again.
        LoadPatients(current_);
        return;
    }
    // Both in one pass, so a "%2" in the name stays as it is.
    if (QMessageBox::warning(
            this, QStringLiteral("Warning"), kAskDelete.arg(shown, QString::number(*files)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    // The panel is disabled before the thread starts, so no second deletion or rename can start.
    SetBusy(true);
    // The thread reads deleting_, and nothing else changes it until OnDeleted has joined the
    // thread.
    deleting_ = name;
    deleter_ = std::thread([this] {
        deleted_ = DeletePatient(deleting_);
        // Queued by name, so OnDeleted runs on the panel's thread after the thread has written
        // deleted_.
        QMetaObject::invokeMethod(this, "OnDeleted", Qt::QueuedConnection);
    });
}

void CMnUsrDlg::OnDeleted() {
    // deleted_ is read only after the join; the join also makes Deleting() false again.
    deleter_.join();
    SetBusy(false);
    // Emptying deleting_ leaves it clear for the next deletion.
    const std::string name = std::exchange(deleting_, std::string());
    if (!deleted_) {
        Warn(kNotDeleted.arg(DisplayName(name)));
    } else if (name == current_) {
        // New pictures need a folder: the default patient's.
        EnsurePatientFolder(PatientFolder(kDefaultPatient));
        SetCurrent(kDefaultPatient);
    }
    // Reloaded after a failure too, since some files may be gone.
    LoadPatients(current_);
}

void CMnUsrDlg::SetBusy(bool busy) {
    // Only the list and the delete and return buttons are disabled; the search box and the
    // worklist button stay usable.
    for (QWidget* input : {static_cast<QWidget*>(list_), static_cast<QWidget*>(delete_),
                           static_cast<QWidget*>(return_)}) {
        input->setEnabled(!busy);
    }
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

void CMnUsrDlg::StartRename(int row) {
    // A non-empty renaming_ means an editor is open, so there is one rename at a time; the add row
    // cannot be renamed.
    if (row < 1 || !renaming_.empty()) {
        return;
    }
    // The folder name is kept here because the shown text the editor starts with may have
    // replacement characters.
    renaming_ = RowPatient(*list_, row);
    const QRect cell = list_->visualItemRect(list_->item(row, 0));
    auto* box = new CInPlaceEidt(list_->viewport(), cell, row, 0, list_->GetItemText(row, 0), 1);
    box->setFont(MakePixelFont(kFontFamily, 36, 0, false));
    box->SetOwner(this);
}

void CMnUsrDlg::customEvent(QEvent* event) {
    const WindowMessage* message = WindowMessage::Of(event);
    // Events that are not window messages go to QWidget.
    if (message == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    // Other messages, and a done message with no rename pending, are dropped.
    if (message->message() != WM_INPLACE_DONE || renaming_.empty()) {
        return;
    }
    // The message's wParam carries the editor that finished.
    const auto* box = reinterpret_cast<const CInPlaceEidt*>(message->wParam());
    // renaming_ is cleared before any early return, so a cancel or a failure does not block the
    // next rename.
    std::string name = std::exchange(renaming_, std::string());
    constexpr int kEscape = 27;
    if (box->LastKey() == kEscape) {  // the starting text is back
        return;
    }
    // Finished after the box has gone: a message box must not open while the
    // edit box is still losing the keyboard.
    QMetaObject::invokeMethod(
        this, [this, name = std::move(name), typed = box->Text()] { FinishRename(name, typed); },
        Qt::QueuedConnection);
}

void CMnUsrDlg::FinishRename(const std::string& name, const QString& typed) {
    // An untouched name is left alone; the comparison is with the shown text the editor started
    // from.
    if (typed == DisplayName(name)) {
        return;
    }
    if (IsRecording(name)) {
        Warn(kRecording);
        return;
    }
    const PatientResult renamed = RenamePatient(name, typed.toStdString());
    if (renamed.change == PatientChange::Done) {
        // The current patient follows the rename, so the settings keep naming an existing folder.
        if (name == current_) {
            SetCurrent(renamed.name);
        }
        LoadPatients(current_);
    } else if (renamed.change != PatientChange::Unchanged) {
        Warn(RefusalText(renamed.change, kNotRenamed));
    }
}

void CMnUsrDlg::Warn(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Warning"), text);
}
