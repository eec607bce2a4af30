/*
 * Turns a local clock time into a calendar date and turns the date picker's three box indices into
 * a half-open span of date keys.
 */
#include "patients/DateSpan.h"

CalendarDate LocalDate(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence both offsets.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

DateSpan ComputeDateSpan(int yearEntry, int monthEntry, int dayEntry, int currentYear) {
    if (yearEntry == 0) {
        return {0, (currentYear + 1) * 10000};
    }
    // Year entry 9 is currentYear itself; month 3 then spans year×10000+300 up to +400, and day 5
    // narrows that to +305 up to +306.
    const int year = currentYear + yearEntry - kOfferedYears;
    if (monthEntry == 0) {
        return {year * 10000, year * 10000 + 10000};
    }
    const int month = (year * 100 + monthEntry) * 100;
    if (dayEntry == 0) {
        return {month, month + 100};
    }
    return {month + dayEntry, month + dayEntry + 1};
}
