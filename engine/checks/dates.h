// The date checks and the number of a field: field_date with its nine
// written forms, field_is_date8, the canonical date text dd/mm/yyyy, day
// numbers and the order of two date texts, date keys and field_number.  A
// field is given by its 0-based index in the record's field table.
#pragma once

#include <cstdint>

#include "input/current_line.h"

struct Date {
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
};

// The date checks' answer for a field of the current line, worked out on the
// first question in the line (dates.cpp).
const DateAnswer& work_out_date(int field);
inline const DateAnswer& date_answer(int field) {
    if (static_cast<unsigned>(field) < static_cast<unsigned>(kViewedFields) &&
        current_line.dates[field].line == current_line.number)
        return current_line.dates[field];
    return work_out_date(field);
}

// 1 if the field's value is a valid date in one of the accepted written forms;
// the date is stored in *date when given (the forms and date rules are in
// dates.cpp); a value in no form leaves *date as it is.
inline int field_date(int field, Date* date) {
    const DateAnswer& a = date_answer(field);
    if (a.form == 0) return 0;
    if (date != nullptr) *date = Date{a.year, a.month, a.day};
    return a.form == 2;
}
// 1 if the field's value is eight digits and a valid date.
inline int field_is_date8(int field) {
    const DateAnswer& a = date_answer(field);
    return a.eight_digits && a.form == 2;
}
// The canonical text dd/mm/yyyy of the field's date, "99/99/9999" for the
// special date, or the empty text when the value is not a valid date.
const char* field_date_text(int field);
// Days from the second canonical date text to the first (negative: first is
// earlier).  "99/99/9999" counts as 31/12/9999; the empty text is earlier than
// every date and never equal to one.
int compare_date_texts(const char* first, const char* second);
constexpr int is_leap_year(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
// The days of months 1 to 12 (index month - 1) in a common year.
inline constexpr unsigned kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// A valid date: year 1900 to 9999, then a real calendar day or the special
// date 99/99/9999 (field_date's test of the numbers it reads).
constexpr bool date_is_valid(unsigned year, unsigned month, unsigned day) {
    if (year < 1900 || year > 9999) return false;
    if (month >= 1 && month <= 12 && day >= 1 &&
        day <= (month == 2 && is_leap_year(year) ? 29 : kDaysInMonth[month - 1]))
        return true;
    return day == 99 && month == 99 && year == 9999;
}
// Days from 1 January 1900 (day 0) to the date.
constexpr int32_t day_number(unsigned year, unsigned month, unsigned day) {
    // Days of the months before month m (index m - 1) in a common year.
    constexpr unsigned days_before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Leap years from year 1 up to and including year y.
    auto leap_years_through = [](int64_t y) { return y / 4 - y / 100 + y / 400; };
    const int64_t y = year;
    int64_t days = 365 * (y - 1900) + leap_years_through(y - 1) - leap_years_through(1899);
    if (month >= 1 && month <= 12) {
        days += days_before_month[month - 1];
        if (month > 2 && is_leap_year(year)) ++days;
    }
    days += static_cast<int64_t>(day) - 1;
    return static_cast<int32_t>(days);
}
// A valid date as the number yyyymmdd: the order of two such keys is the order
// of the dates' days, as compare_date_texts gives it.
constexpr int32_t date_key(unsigned year, unsigned month, unsigned day) {
    return static_cast<int32_t>(year * 10000 + month * 100 + day);
}
// The key of 31/12/9999, which the special date 99/99/9999 also gets.
constexpr int32_t kOpenDateKey = date_key(9999, 12, 31);
// The field's date as its date_key, in the order compare_date_texts gives the
// field's date text: the special date 99/99/9999 counts as 31/12/9999, and a
// value that is no valid date gives -1, before every date and equal to none.
// (Compare it with the keys of valid dates only.)
inline int32_t field_date_key(int field) { return date_answer(field).key; }

// The field's text read as a signed decimal integer (white space, sign,
// digits), worked out on the first question in the line (dates.cpp).
int32_t work_out_number(int field);
inline int32_t field_number(int field) {
    if (static_cast<unsigned>(field) < static_cast<unsigned>(kViewedFields) &&
        current_line.numbers[field].line == current_line.number)
        return current_line.numbers[field].number;
    return work_out_number(field);
}
