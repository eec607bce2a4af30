/*
 * A Qt dialog that lists every camera mode in six columns and yields the chosen camera and mode in
 * choice_. exec first runs InitCfg, which scans the cameras and may settle the outcome without
 * showing the dialog. Otherwise OK or a double-click reads the selected row back through
 * ChoiceFromRow. Escape is swallowed, and two window messages close the dialog from outside.
 */
#include "capture/UVCSrcSelDlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "capture/UVCCapture.h"
#include "ui/DialogUnits.h"
#include "ui/MyListCtrl.h"
#include "ui/WindowMessage.h"

CUVCSrcSelDlg::CUVCSrcSelDlg(CUVCCapture* capture, int videoMode, QWidget* parent)
    : QDialog(parent), capture_(capture), videoMode_(videoMode), list_(new CMyListCtrl(this)) {
    setWindowTitle("Dialog");
    list_->setGeometry(FromDialogUnits(2, 0, 329, 197));
    list_->SetBkColor(0x00A0B4B4);
    list_->SetRowHeight(28);
    list_->SetHeaderHeight(1.0f);
    list_->SetHeaderFontHW(16, 0);
    list_->SetHeaderTextColor(0);
    list_->SetHeaderBKColor(200, 200, 200, 2);
    list_->SetTextColor(0);
    list_->SetFontHW(16, 0);
    using Align = CMyListCtrl::ColumnAlign;
    list_->AddColumn(0, "Name", Align::Left, 160);
    list_->AddColumn(1, "Index", Align::Centre, 80);
    int column = 2;
    for (const char* title : {"Format", "Width", "Height", "FrameRate"}) {
        list_->AddColumn(column++, title, Align::Left, 80);
    }
    connect(list_, &CMyListCtrl::ItemDoubleClicked, this, [this] {
        if (ReadChosenRow()) {
            accept();
        }
    });

    // The dialog widens to show every column, frame-rate included, beside a
    // vertical scroll bar; the buttons keep their distance from the right edge.
    const int wanted = list_->horizontalHeader()->length() + 2 * list_->frameWidth() +
                       list_->verticalScrollBar()->sizeHint().width();
    // Example: if the columns, frame and scroll bar need 600 pixels and the list is 560 wide,
    // extra is 40, so the list and dialog grow by 40 and both buttons move right by 40.
    const int extra = std::max(0, wanted - list_->width());
    list_->resize(list_->width() + extra, list_->height());
    setFixedSize(FromDialogUnits(0, 0, 331, 244).size() + QSize(extra, 0));

    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(FromDialogUnits(169, 206, 57, 31).translated(extra, 0));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(FromDialogUnits(247, 206, 57, 31).translated(extra, 0));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CUVCSrcSelDlg::OnOk);
}

// decided_ is 0 or more only when InitCfg settled the outcome; setResult keeps result() matching
// the returned code.
int CUVCSrcSelDlg::exec() {
    InitCfg();
    if (decided_ >= 0) {
        setResult(decided_);  // settled without showing the dialog
        return decided_;
    }
    return QDialog::exec();
}

// State is reset first, so a second exec scans afresh. Without a capture, decided_ stays -1 and
// the empty dialog is shown. A found camera accepts at once and an empty list rejects; otherwise
// the user is asked, and only Yes shows the dialog.
void CUVCSrcSelDlg::InitCfg() {
    decided_ = -1;
    nothingToChoose_ = false;
    list_->DeleteAllItems();
    if (!capture_) {
        return;
    }
    UVCScanResult scan = ScanCameras(*capture_, videoMode_, remembered_);
    for (const UVCListRow& r : scan.rows) {
        // Column 0 comes from InsertItem, and columns 1 to 5 follow in the order the headers were
        // added.
        const int row = list_->InsertItem(list_->GetItemCount(), QString::fromStdString(r.name));
        int column = 1;
        for (const std::string* text : {&r.index, &r.format, &r.width, &r.height, &r.frameRate}) {
            list_->SetItemText(row, column++, QString::fromStdString(*text));
        }
    }
    nothingToChoose_ = scan.rows.empty();
    if (scan.found) {
        choice_ = scan.choice;
        decided_ = Accepted;
    } else if (nothingToChoose_ || !AskOpenOtherDevice()) {
        decided_ = Rejected;
    }
}

bool CUVCSrcSelDlg::AskOpenOtherDevice() {
    return QMessageBox::warning(this, "Warning",
                                "No found ORVEX Device, Could you open other device?",
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CUVCSrcSelDlg::ShowSelectReminder() {
    QMessageBox::information(this, QString(), "Please make sure whether to select a item!!!",
                             QMessageBox::Ok);
}

// Returns false when no row is selected, leaving choice_ as it was. The cells go back through
// ChoiceFromRow, so a non-numeric cell becomes -1 and the camera identity stays empty.
bool CUVCSrcSelDlg::ReadChosenRow() {
    const int row = list_->GetFirstSelectedItem();
    if (row < 0) {
        return false;
    }
    auto cell = [&](int column) { return list_->GetItemText(row, column).toStdString(); };
    choice_ = ChoiceFromRow({cell(0), cell(1), cell(2), cell(3), cell(4), cell(5)});
    return true;
}

void CUVCSrcSelDlg::OnOk() {
    if (ReadChosenRow()) {
        accept();
    } else {
        ShowSelectReminder();
    }
}

bool CUVCSrcSelDlg::event(QEvent* e) {
    if (const WindowMessage* windowMessage = WindowMessage::Of(e)) {
        const int message = windowMessage->message();
        if (message == WM_UVC_SELECT_OK) {
            accept();
            return true;
        }
        if (message == WM_UVC_SELECT_CANCEL) {
            reject();
            return true;
        }
    }
    // Other events, and other window messages, go on to QDialog.
    return QDialog::event(e);
}

void CUVCSrcSelDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->ignore();  // Escape never closes the dialog
        return;
    }
    // Other keys keep QDialog's handling, such as Enter pressing the default OK button.
    QDialog::keyPressEvent(e);
}
