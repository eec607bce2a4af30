#pragma once
// The date picker's arithmetic, without windows. A date key is year x 10000 +
// month x 100 + day; a span includes its lower key and excludes its upper key.

#include <ctime>

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
};

// The local calendar date at `now`.
CalendarDate LocalDate(std::time_t now = std::time(nullptr));

// The year box offers this many years, the current one last.
inline constexpr int kOfferedYears = 9;

struct DateSpan {
    int lowerKey = 0;
    int upperKey = 0;
};

// The span the three boxes choose: entry 0 of each is "--" (any); year entry
// i (1 to kOfferedYears) is currentYear - kOfferedYears + i, month entry m is
// month m, day entry d is day d. No year: every date up to the end of the
// current year. The day is not checked against the month: 31 February gives
// a span no file falls into.
DateSpan ComputeDateSpan(int yearEntry, int monthEntry, int dayEntry, int currentYear);
