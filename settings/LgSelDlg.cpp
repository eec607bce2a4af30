/*
 * Builds the language list as a single CMyListCtrl column holding each language's name written in
 * that language, and sizes the dialog so every row fits with no scroll bars. A double click on a
 * row selects it and accepts the dialog. Return or Enter accepts with whatever row is already
 * selected, and Selection then reads that row back from the list.
 */
#include "settings/LgSelDlg.h"

#include <QKeyEvent>

#include "settings/LangText.h"
#include "ui/EscapeExemption.h"
#include "ui/MyListCtrl.h"

namespace {

constexpr int kColumnWidth = 480;
constexpr int kRowHeight = 64;

}  // namespace

CLgSelDlg::CLgSelDlg(int language, QWidget* parent)
    : QDialog(parent), list_(new CMyListCtrl(this)) {
    setWindowTitle(GetLangText(language, 32));
    LetEscapeCancel(this);

    list_->SetBkColor(0x00A0B4B4);  // RGB(180, 180, 160)
    list_->SetRowHeight(kRowHeight);
    list_->SetTextColor(0);
    list_->SetFontHW(36, 0);
    list_->SetHeaderHeight(2.0F);
    list_->SetHeaderFontHW(24, 0);
    list_->SetHeaderTextColor(0x00FFFFFF);
    list_->SetHeaderBKColor(200, 200, 200, 2);
    // Headed "Language" in the current language, like its title.
    list_->AddColumn(0, GetLangText(language, 32), CMyListCtrl::ColumnAlign::Left, kColumnWidth);
    for (int row = 0; row < kLanguageCount; ++row) {
        // Text 33 is each language's own name.
        list_->InsertItem(row, GetLangText(row, 33));
    }
    // Only a row of 0 or more is selected and accepted; a negative row leaves the dialog open.
    connect(list_, &CMyListCtrl::ItemDoubleClicked, this, [this](int row) {
        if (row >= 0) {
            list_->SelectItem(row);
            accept();
        }
    });

    // Every row shows without scrolling.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame is counted on both sides. For a frame f the size is 480 + 2f wide and header
    // height + 8 x 64 = 512 + header + 2f high.
    const int frame = 2 * list_->frameWidth();
    const QSize size(kColumnWidth + frame,
                     list_->Header().sizeHint().height() + kLanguageCount * kRowHeight + frame);
    list_->setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);
}

int CLgSelDlg::Selection() const {
    return list_->GetFirstSelectedItem();
}

// Return and Enter accept even with no row selected; the caller then sees Selection as -1 and must
// treat that as no choice.
void CLgSelDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape cancels
}
