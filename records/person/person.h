// The person record, as its rule functions and tests see it: the fields by
// name, the rule functions, and the small helpers its rule functions share: one-character and two-digit code tests, the valid-entry
// test, and the facts of the three date fields worked out once per line.
// Where a helper stands in for an engine check, its comment names the check
// it answers as.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/ascii.h"
#include "engine/checks.h"
#include "engine/field_access.h"
#include "engine/settings.h"
#include "records/common/staff_id.h"

namespace person {

// The fields, by their 0-based index (field number less one), in field
// order.  The engine runs each rule function for its own field
// (run.current_field_index is that field's index), so a rule function names
// its field by its constant here.
enum Field : int {
    RECID, INSTID, STAFFID, BIRTHDTE, GENDER, NATION, ETHNIC, NATID1, NATID2, DISABLED,
    DATEFHEI, PREVEMP, PREVHEI, HQHELD, ACCDIS1, ACCDIS2, REGBODY, ABLWELSH, DATELEFT, LEDEST,
    RESACT, UOA, TOTSAL
};

// 1 when the text equals one of the literals exactly.
inline bool is_one_of(std::string_view text, std::initializer_list<std::string_view> literals) {
    for (std::string_view literal : literals)
        if (text == literal) return true;
    return false;
}

// The text is exactly the one character c.
inline bool is_char(std::string_view text, char c) { return text.size() == 1 && text[0] == c; }

// The text is one character, one of `chars`: is_one_of over one-character
// literals, with a character comparison in place of each text comparison.
inline bool is_char_of(std::string_view text, std::string_view chars) {
    if (text.size() != 1) return false;
    for (char c : chars)
        if (text[0] == c) return true;
    return false;
}

// The number of a text of exactly two digits ("00" to "99"), else -1.  For a
// field of width 2, n == two_digit_number(value) with low <= n <= high is
// is_numeric_in_range(field, low, high): that check also wants exactly
// width digits.
inline int two_digit_number(std::string_view text) {
    if (text.size() != 2) return -1;
    const unsigned a = static_cast<unsigned char>(text[0]) - '0';
    const unsigned b = static_cast<unsigned char>(text[1]) - '0';
    if (a > 9 || b > 9) return -1;
    return static_cast<int>(a * 10 + b);
}

// Valid entries --------------------------------------------------------------

// is_valid_entry(field) for a person field, given the value a rule function
// already holds (field_value_view(field)).
inline bool is_listed(int field, std::string_view value) { return is_valid_entry_value(field, value) != 0; }
inline bool is_listed(int field) { return is_listed(field, field_value_view(field)); }

// Dates ----------------------------------------------------------------------

// The order key of a date: yyyymmdd as a number.  Keys of valid dates are in
// the same order as their day numbers (year, then month, then day), so a
// comparison of two keys answers as the comparison of the day numbers.
constexpr int32_t date_key(int32_t year, int32_t month, int32_t day) {
    return year * 10000 + month * 100 + day;
}
// The key of the open date 31/12/9999, which the special date 99/99/9999
// (written 99999999) also gets: both have the day number kOpenDay.
constexpr int32_t kOpenKey = date_key(9999, 12, 31);

// What the rules ask of a date field.
struct DateFacts {
    int field = 0;             // the field's index
    bool eight_digits = false; // the value is eight digits
    bool date8 = false;        // field_is_date8: eight digits and a valid date
    int32_t key = -1;          // date_key of the valid date (kOpenKey for both
                               // open forms), -1 when the value is no valid
                               // date; -1 lies before every date, as
                               // field_day_number's -1 does
    int32_t number = 0;        // field_number, when eight_digits
};

// field_number of the date field: read from the digits when there are eight
// of them, else asked of the engine (only on the lines whose rules need it).
inline int32_t date_number(const DateFacts& d) {
    return d.eight_digits ? d.number : field_number(d.field);
}

// The facts of BIRTHDTE, DATEFHEI and DATELEFT on the current line, worked
// out on first use: each date is asked for by its own rules and by those of
// the next date field.
struct LineDates {
    uint32_t epoch = 0;  // the line they belong to
    DateFacts birth;     // BIRTHDTE
    DateFacts fhei;      // DATEFHEI
    DateFacts left;      // DATELEFT
};
inline LineDates line_dates_cache;

// Works out the three dates of the current line into the cache.
void work_out_line_dates(LineDates& dates);

inline const LineDates& line_dates() {
    if (line_dates_cache.epoch != field_cache::line_epoch) work_out_line_dates(line_dates_cache);
    return line_dates_cache;
}

// The rule functions, one per field.
unsigned rule_recid();
unsigned rule_instid();
unsigned rule_staffid();
unsigned rule_birthdte();
unsigned rule_gender();
unsigned rule_nation();
unsigned rule_ethnic();
unsigned rule_natid1();
unsigned rule_natid2();
unsigned rule_disabled();
unsigned rule_datefhei();
unsigned rule_prevemp();
unsigned rule_prevhei();
unsigned rule_hqheld();
unsigned rule_accdis1();
unsigned rule_accdis2();
unsigned rule_regbody();
unsigned rule_ablwelsh();
unsigned rule_dateleft();
unsigned rule_ledest();
unsigned rule_resact();
unsigned rule_uoa();
unsigned rule_totsal();

}  // namespace person
