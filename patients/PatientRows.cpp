/*
 * Keeps each patient folder's exact bytes in its row under Qt::UserRole while column 0 shows a
 * screen-safe text, so RowPatient never depends on what is displayed. The panel and the picker
 * also share the list styling and the search matching kept here.
 */
#include "patients/PatientRows.h"

#include <QByteArray>

#include "ui/MyListCtrl.h"

namespace {

constexpr int kNameRole = Qt::UserRole;

}  // namespace

void StylePatientList(CMyListCtrl& list, std::uint32_t backColour) {
    list.SetBkColor(backColour);
    list.SetRowHeight(64);
    list.SetHeaderHeight(2.0F);
    list.SetHeaderFontHW(24, 0);
    list.SetHeaderTextColor(0x00FFFFFF);
    list.SetTextColor(0);
    list.SetHeaderBKColor(200, 200, 200, 2);
    list.SetFontHW(36, 0);
}

QString DisplayName(std::string_view name) {
    // fromUtf8 turns bytes that are not UTF-8 into U+FFFD; in UTF-32 each element is one whole
    // code point, so the category test sees whole characters.
    std::u32string characters =
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toStdU32String();
    for (char32_t& c : characters) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            c = QChar::ReplacementCharacter;
        }
    }
    return QString::fromStdU32String(characters);
}

void SetPatientRow(CMyListCtrl& list, int row, const std::string& name, const QString& shown) {
    auto* cell = new QTableWidgetItem(shown);
    // A QByteArray keeps the name's bytes unchanged, even those that are not UTF-8.
    cell->setData(kNameRole, QByteArray::fromStdString(name));
    list.setItem(row, 0, cell);
}

int AppendPatientRow(CMyListCtrl& list, const std::string& name, const QString& shown) {
    // The new row's index is the old row count.
    const int row = list.GetItemCount();
    list.setRowCount(row + 1);
    SetPatientRow(list, row, name, shown);
    return row;
}

bool MatchesPatientSearch(const QString& shown, const QString& typed) {
    const QString wanted = typed.trimmed();
    if (wanted.isEmpty()) {
        return true;
    }
    // Example: typed "an" finds "Mary Ann" through the word "Ann" but not "Joanna", whose "an"
    // starts no word.
    for (qsizetype at = 0; at < shown.size(); ++at) {
        const bool wordStart = at == 0 || shown[at - 1].isSpace();
        if (wordStart && shown.mid(at).startsWith(wanted, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

std::string RowPatient(const CMyListCtrl& list, int row) {
    const QTableWidgetItem* cell = list.item(row, 0);
    // Rows without a cell, or whose cell keeps no name, give an empty string.
    return cell != nullptr ? cell->data(kNameRole).toByteArray().toStdString() : std::string();
}
