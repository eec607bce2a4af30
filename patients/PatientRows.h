#pragma once
// What the patient panel and the patient picker share: the look of their
// lists and rows that keep a patient folder's exact name beside the text shown.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class CMyListCtrl;

// Tall rows with 36-pixel text under a doubled, grey-shaded header with white
// titles, on the given background (0x00BBGGRR).
void StylePatientList(CMyListCtrl& list, std::uint32_t backColour);

// The name as text for the screen: bytes that are not UTF-8 show as U+FFFD,
// and so do control and format characters, so that a folder made by hand can
// neither break a row into lines nor reverse its text.
QString DisplayName(std::string_view name);

// Makes an existing row the patient's: column 0 shows `shown`, the row keeps
// `name`. Filling a list grown once with setRowCount is much cheaper than
// appending its rows one by one.
void SetPatientRow(CMyListCtrl& list, int row, const std::string& name, const QString& shown);
// Appends a row for the patient; returns its index.
int AppendPatientRow(CMyListCtrl& list, const std::string& name, const QString& shown);
// Whether a patient shown as `shown` is one the search box's `typed` finds:
// the name or one of its words begins with the typed letters, whatever their
// case. An empty search finds every patient.
bool MatchesPatientSearch(const QString& shown, const QString& typed);
// The patient folder's name a row keeps; empty for a row that keeps none.
std::string RowPatient(const CMyListCtrl& list, int row);
