// Field indexes of the person record and the small helpers its rule
// functions share: one-character and two-digit code tests, the country
// switches, bit tables of the short valid entries, and the facts of the three
// date fields worked out once per line.  Where a helper stands in for an
// engine check, its comment names the check it answers as.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "engine/checks.h"
#include "engine/field_access.h"
#include "engine/settings.h"

// 0-based indexes of the person fields (field number less one).
enum PersonField : int {
    kRecid = 0, kInstid, kStaffid, kBirthdte, kGender, kNation, kEthnic, kNatid1,
    kNatid2, kDisabled, kDatefhei, kPrevemp, kPrevhei, kHqheld, kAccdis1, kAccdis2,
    kRegbody, kAblwelsh, kDateleft, kLedest, kResact, kUoa, kTotsal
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

// -g<n> (or -l<n>) was given, for one of the four named countries: the
// setting that country_selected reads, without the call.
inline bool country_is(Country n) { return settings.country[n]; }

// Valid entries --------------------------------------------------------------

// is_subjcode(value), which field_is_subjcode asks of the field's value: the
// value is one of the SUBJCODEs, asked of the list directly (inline).
inline bool in_subjcodes(std::string_view value) { return value_list_contains(subjcode_list, value) != 0; }

// A field's valid entries of one or two characters and of four digits as bit
// tables, so that the common short values are looked up with one bit test.
// Built from the list on first use, and again whenever the list is no longer
// the one it was built from: the entry count or the last entry differs
// (entries are string-pool copies, never freed, so a list emptied and
// refilled has a last entry at another address).  Only lists the appender
// built (with an index, so their entries are pool texts) get tables.
struct ShortEntries {
    uint32_t count = 0;              // the list's entry count when built; 0: none
    const char* last = nullptr;      // the list's last entry when built
    uint64_t one[256 / 64];          // bit c: the entry of the one character c
    uint64_t two[65536 / 64];        // bit 256 * a + b: the entry "ab"
    uint64_t four_digits[10000 / 64 + 1];  // bit n: the entry of the four digits of n
};
inline ShortEntries short_entries[kTotsal + 1];

inline bool bit_is_set(const uint64_t* bits, unsigned n) { return (bits[n / 64] >> (n % 64)) & 1u; }

// The four characters are digits: their number, else -1.  The first
// character is the lowest byte of w.  Each byte is a digit when it is 0x30
// to 0x3F and adding 6 keeps it below 0x40 (no byte carries into the next,
// as none exceeds 0x3F).  Less '0' each byte is its digit; ten times each
// byte plus the next byte puts the two-digit numbers of characters 1-2 and
// 3-4 into bytes 0 and 2 (no byte exceeds 99, so none carries).
inline int four_digit_number(std::string_view text) {
    if (text.size() != 4) return -1;
    uint32_t w;
    std::memcpy(&w, text.data(), 4);
    if ((w & 0xF0F0F0F0u) != 0x30303030u || ((w + 0x06060606u) & 0xF0F0F0F0u) != 0x30303030u) return -1;
    const uint32_t digits = w - 0x30303030u;
    const uint32_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FFu;
    return static_cast<int>((pairs & 0xFF) * 100 + (pairs >> 16));
}

// The answer of the tables for a value of one or two characters or of four
// digits: 1 or 0, or -1 for any other value.
inline int short_entry_answer(const ShortEntries& s, std::string_view v) {
    if (v.size() == 1) return bit_is_set(s.one, static_cast<unsigned char>(v[0]));
    if (v.size() == 2)
        return bit_is_set(s.two, static_cast<unsigned char>(v[0]) * 256u + static_cast<unsigned char>(v[1]));
    const int n = four_digit_number(v);
    return n < 0 ? -1 : bit_is_set(s.four_digits, static_cast<unsigned>(n));
}

// is_listed for a field whose tables are missing or out of date: builds them
// when the list has an index, then answers.
bool is_listed_slow(int field);

// is_valid_entry(field): the value equals one of the field's valid entries.
// The tables answer for the short values, is_valid_entry for the rest.
// `field` is a person field index (it picks the field's tables); `value` is
// field_value_view(field), which a rule function that holds it already
// passes on (the compiler does not always see that a second fetch gives the
// same view).
inline bool is_listed(int field, std::string_view value) {
    const ValueList& list = record.field_table[field].valid_entries;
    const ShortEntries& s = short_entries[field];
    if (s.count == list.count && s.count != 0 && s.last == list.entries[list.count - 1]) {
        const int answer = short_entry_answer(s, value);
        return answer >= 0 ? answer == 1 : is_valid_entry(field) != 0;
    }
    return is_listed_slow(field);
}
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
