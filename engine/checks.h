// Value checks and date checks: the small fixed set of tests that rule
// functions build their rules from.  Every check answers 1 (passes) or 0
// (fails) unless said otherwise, and has no other effect.  A field is given by
// its 0-based index in the record's field table; "the value" of a field is its
// field_value, "the text" its field_text.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "code_lists.h"
#include "field_access.h"
#include "record_definition.h"

// A compiled-in table of codes of at most five characters in six-byte slots,
// ended by a slot whose first byte is zero.  `index` is built on first use so
// that a lookup costs O(1); the answers are those of a linear search.
struct CodeTable {
    const char (*slots)[6];
    mutable TextSet* index = nullptr;
};

// Eight characters read as one little-endian word (character 1 in the lowest
// byte) are all digits: every byte is 0x30 to 0x39 exactly when its high half
// is 3 and adding 6 leaves the high half 3.  A carry out of a byte happens
// only when that byte already fails, so the word answers as the bytes would.
constexpr bool is_eight_digits(uint64_t w) {
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    return ((w & kHigh) | (((w + 0x0606060606060606ull) & kHigh) >> 4)) == 0x3333333333333333ull;
}
// The eight digits of such a word as four two-digit numbers, characters 1-2
// in the lowest 16 bits up to characters 7-8 in the highest: each 16-bit lane
// is 10 * its first digit + its second, and no lane carries into the next.
constexpr uint64_t digit_pairs(uint64_t w) {
    w &= 0x0F0F0F0F0F0F0F0Full;
    return ((w * 10) + (w >> 8)) & 0x00FF00FF00FF00FFull;
}
// The number the eight digits of such a word spell (below 10^8).
constexpr uint32_t eight_digit_number(uint64_t w) {
    const uint64_t pairs = digit_pairs(w);
    const uint64_t fours = (pairs * 100 + (pairs >> 16)) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>((fours & 0xFFFF) * 10000 + (fours >> 32));
}
// The compact date yyyymmdd that the eight digits of such a word spell.
struct CompactDate {
    unsigned year;
    unsigned month;
    unsigned day;
};
constexpr CompactDate compact_date(uint64_t w) {
    const uint64_t pairs = digit_pairs(w);
    return {static_cast<unsigned>(pairs & 0xFF) * 100 + static_cast<unsigned>((pairs >> 16) & 0xFF),
            static_cast<unsigned>((pairs >> 32) & 0xFF), static_cast<unsigned>(pairs >> 48)};
}
// The first eight bytes at p as such a word.
inline uint64_t word_at(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

int rule_ignored(unsigned rule_number);
// How a rule function reports a broken rule: unless -j ignores it, the rule of
// `row` is reported (its English text copied into the English text buffer,
// the current severity set to its severity) and its number answered, for the
// rule function to return; an ignored rule answers 0, and the rule function
// goes on with its next rule.
inline unsigned broken(const RuleEntry& row) {
    if (rule_ignored(static_cast<unsigned>(row.rule_number))) return 0;
    return report_rule(row);
}
// The bytes of a word that a text of n characters (0 to 8) fills.
inline constexpr uint64_t kPackMask[9] = {0,
                                          0xFFull,
                                          0xFFFFull,
                                          0xFFFFFFull,
                                          0xFFFFFFFFull,
                                          0xFFFFFFFFFFull,
                                          0xFFFFFFFFFFFFull,
                                          0xFFFFFFFFFFFFFFull,
                                          ~uint64_t{0}};
// The field's value equals one of the field's valid entries.  A value of 1 to
// 8 characters is packed straight from the line buffer: a field's view holds
// no NUL and always has the buffer's zero tail behind it, so eight bytes can
// be read from its start.  is_valid_entry_value takes the value a caller
// already holds (it must be field_value_view(field)).
inline int is_valid_entry_value(int field, std::string_view v) {
    static_assert(std::endian::native == std::endian::little, "packed texts are little-endian words");
    const ValueList& list = record.field_table[field].valid_entries;
    if (list.index != nullptr && v.size() - 1 < 8)
        return text_set_detail::short_contains_word(*list.index, word_at(v.data()) & kPackMask[v.size()]);
    return value_list_contains(list, v);
}
inline int is_valid_entry(int field) { return is_valid_entry_value(field, field_value_view(field)); }
int in_value_list(const ValueList& list, std::string_view text);
inline int is_subjcode(std::string_view text) { return value_list_contains(subjcode_list, text); }
int field_is_subjcode(int field);
int in_code_table(std::string_view text, const CodeTable& table);
int is_numeric_in_range(int field, uint32_t low, uint32_t high);
// The answers the checks below give for a field of the current line, kept
// per field with the line they belong to: rule functions ask for the same
// fields' dates, numbers and decimals several times.  The inline getters
// answer from an entry of the current line and call work_out_* (dates.cpp,
// checks.cpp) on the first use in a line.
namespace check_cache {
struct NumberEntry {
    uint32_t epoch;
    int32_t number;
};
extern NumberEntry tenths[field_cache::kCachedFields];
// A value's nnn.n in tenths, or -1 (field_tenths without the cache).
inline int32_t tenths_of(std::string_view value) {
    if (value.size() != 5) return -1;
    // The five bytes as one word (a field's view holds no NUL and has the
    // line buffer's zero tail behind it, so eight bytes may be read), XORed
    // with "000.0": the value has the form exactly when each byte comes out 0
    // to 9 and the point's byte 0.  Adding 0x76 to a byte below 0x80 sets its
    // top bit exactly when it is above 9, and cannot carry; a byte of 0x80 or
    // more has the top bit already.
    const uint64_t x = (word_at(value.data()) & 0xFFFFFFFFFFull) ^ 0x302E303030ull;
    if (((x | (x + 0x7676767676ull)) & 0x8080808080ull) != 0 || ((x >> 24) & 0xFF) != 0) return -1;
    const auto byte = [&](int i) { return static_cast<int32_t>((x >> (8 * i)) & 0xFF); };
    return byte(0) * 1000 + byte(1) * 100 + byte(2) * 10 + byte(4);
}
}  // namespace check_cache

// The value read as nnn.n in tenths (0 to 9999), or -1 when the value is not
// five characters of that form; is_decimal_in_range tests this number.
inline int32_t field_tenths(int field) {
    if (static_cast<unsigned>(field) >= static_cast<unsigned>(field_cache::kCachedFields))
        return check_cache::tenths_of(field_value_view(field));
    check_cache::NumberEntry& c = check_cache::tenths[field];
    if (c.epoch != field_cache::line_epoch) c = {field_cache::line_epoch, check_cache::tenths_of(field_value_view(field))};
    return c.number;
}
// The value is nnn.n with the number of tenths from low to high.
inline int is_decimal_in_range(int field, uint32_t low, uint32_t high) {
    const int32_t tenths = field_tenths(field);
    return tenths >= 0 && static_cast<uint32_t>(tenths) >= low && static_cast<uint32_t>(tenths) <= high;
}
double field_real_number(int field);
int value_equals(int field, std::string_view text, int exact);
int is_empty(int field);
// Every byte of the word from 32 to 127: a byte lies there exactly when
// neither it nor it less 0x20 has the top bit set.  While every byte is 0x20
// or more nothing borrows; the lowest byte below 0x20 gets no borrow from
// beneath and wraps to 0xE0 or more, so a word passes exactly when all its
// bytes would.
constexpr bool is_printable_word(uint64_t w) {
    return (((w - 0x2020202020202020ull) | w) & 0x8080808080808080ull) == 0;
}
// The first n (1 to 8) bytes at p as a word, the bytes beyond them read as
// blanks.  A field's view may be read eight bytes beyond any of its
// characters (the line or its zero tail lies behind).
inline uint64_t blank_padded_word(const char* p, size_t n) {
    return (word_at(p) & kPackMask[n]) | (0x2020202020202020ull & ~kPackMask[n]);
}
// Every character of the text from 32 to 127, read eight at a time (the text
// must be a field's view).
int is_printable_text(std::string_view value);
// The value has min to max characters, each from 32 to 127 (one of sixteen
// characters or fewer tested here, in one or two words).
inline int is_printable_length(int field, uint32_t min, uint32_t max) {
    const std::string_view v = field_value_view(field);
    if (v.size() < min || v.size() > max) return 0;
    if (v.size() > 16) return is_printable_text(v);
    if (v.size() <= 8) return is_printable_word(blank_padded_word(v.data(), v.size()));
    return is_printable_word(word_at(v.data())) && is_printable_word(blank_padded_word(v.data() + 8, v.size() - 8));
}
int matches_pattern(std::string_view text, std::string_view pattern);
int field_matches_pattern(int field, std::string_view pattern);
int chars_in_class(int field, int position, int length, std::string_view class_name);
int has_valid_check_digit(int field);
int field_applies(int field);

// The longest prefix of `text` that field_real_number reads as a number
// (white space, sign, digits, point, digits, exponent), or an empty view when
// no number stands in front.  Lets a caller do exact decimal arithmetic on the
// same text that field_real_number converts.
std::string_view real_number_prefix(std::string_view text);

// Dates ----------------------------------------------------------------------

struct Date {
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
};

namespace check_cache {
struct DateEntry {
    uint32_t epoch;
    int form;           // 0: no written form; 1: a form but no valid date; 2: a valid date
    bool eight_digits;  // the value is eight digits (the compact form)
    Date date;          // the date read (form 1 or 2)
    int32_t day;        // field_day_number's answer, or kDayToWorkOut
};
// A valid date's day number is worked out on the first field_day_number.
constexpr int32_t kDayToWorkOut = INT32_MIN;
extern DateEntry dates[field_cache::kCachedFields];
const DateEntry& work_out_date(int field);
// Works out the day number of the entry date_of(field) has just given.
int32_t work_out_day(int field);
inline const DateEntry& date_of(int field) {
    if (static_cast<unsigned>(field) < static_cast<unsigned>(field_cache::kCachedFields) &&
        dates[field].epoch == field_cache::line_epoch)
        return dates[field];
    return work_out_date(field);
}
extern NumberEntry numbers[field_cache::kCachedFields];
int32_t work_out_number(int field);
}  // namespace check_cache

// 1 if the field's value is a valid date in one of the accepted written forms;
// the date is stored in *date when given (the forms and date rules are in
// dates.cpp); a value in no form leaves *date as it is.
inline int field_date(int field, Date* date) {
    const check_cache::DateEntry& c = check_cache::date_of(field);
    if (c.form == 0) return 0;
    if (date != nullptr) *date = c.date;
    return c.form == 2;
}
// 1 if the field's value is eight digits and a valid date.
inline int field_is_date8(int field) {
    const check_cache::DateEntry& c = check_cache::date_of(field);
    return c.eight_digits && c.form == 2;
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
// The day number of the field's date as compare_date_texts counts the
// canonical text field_date_text gives: 99/99/9999 counts as 31/12/9999, and
// a value that is no valid date gives -1.
inline int32_t field_day_number(int field) {
    const int32_t day = check_cache::date_of(field).day;
    return day != check_cache::kDayToWorkOut ? day : check_cache::work_out_day(field);
}
// The day number of 31/12/9999, the open date.
constexpr int32_t kOpenDay = day_number(9999, 12, 31);
// The field's text read as a signed decimal integer (white space, sign, digits).
inline int32_t field_number(int field) {
    if (static_cast<unsigned>(field) >= static_cast<unsigned>(field_cache::kCachedFields))
        return check_cache::work_out_number(field);
    check_cache::NumberEntry& c = check_cache::numbers[field];
    if (c.epoch == field_cache::line_epoch) return c.number;
    // Eight digits (a compact date): the number they spell, as the reading
    // of white space, sign and digits in dates.cpp gives it.
    const std::string_view text = field_text_view(field);
    if (text.size() == 8 && is_eight_digits(word_at(text.data()))) {
        c = {field_cache::line_epoch, static_cast<int32_t>(eight_digit_number(word_at(text.data())))};
        return c.number;
    }
    return check_cache::work_out_number(field);
}
// The field's text (date text for a date field) left-justified and padded with
// blanks to the field's width.
const char* field_display_text(int field);
