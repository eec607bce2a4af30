#pragma once
// The date picker: year, month and day boxes, each with "--" for any. OK gives
// a span of date keys for the media browser; Return and the close box cancel.

#include <QDialog>

#include "patients/DateSpan.h"

class QComboBox;

class CSelDateDlg : public QDialog {
    Q_OBJECT
  public:
    // Opens on `today`'s year and month with any day: the whole current month.
    explicit CSelDateDlg(QWidget* owner = nullptr, CalendarDate today = LocalDate());

    // After OK: the chosen span.
    DateSpan Span() const { return span_; }

    QComboBox* YearBox() const { return year_; }
    QComboBox* MonthBox() const { return month_; }
    QComboBox* DayBox() const { return day_; }

  private:
    void OnOk();

    int currentYear_;
    DateSpan span_;
    QComboBox* year_;
    QComboBox* month_;
    QComboBox* day_;
};
