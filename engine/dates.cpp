// The date checks and the number of a field: field_date with its nine
// written forms, field_is_date8, the canonical date text dd/mm/yyyy, day
// numbers and the order of two date texts, and field_number.
#include <cstring>

#include "checks.h"
#include "ascii.h"
#include "field_access.h"

namespace {

using ascii::is_digit;
using ascii::is_white;

// The accepted written forms of a date, as patterns, in the order they are
// tried: "nn?/nn?/nnnn", "n?/n?/nnnn", "n?/nn?/nnnn", "nn?/n?/nnnn",
// "nn?-nn?-nnnn", "n?-n?-nnnn", "n?-nn?-nnnn", "nn?-n?-nnnn", "nnnnnnnn".
// match_date_form below recognises them in one pass.

// The special date 99/99/9999 (date_is_valid in checks.h accepts it).
constexpr unsigned kSpecialMonth = 99;
constexpr unsigned kSpecialYear = 9999;

// The day number of a canonical text dd/mm/yyyy of a valid date, with
// 99/99/9999 counted as 31/12/9999; -1 for any other text.
int32_t canonical_day_number(const char* text) {
    if (text == nullptr) return -1;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < 10; ++i) {
        bool separator = i == 2 || i == 5;
        if (separator ? t[i] != '/' : !is_digit(t[i])) return -1;
    }
    if (t[10] != '\0') return -1;
    unsigned day = (t[0] - '0') * 10u + (t[1] - '0');
    unsigned month = (t[3] - '0') * 10u + (t[4] - '0');
    unsigned year = (t[6] - '0') * 1000u + (t[7] - '0') * 100u + (t[8] - '0') * 10u + (t[9] - '0');
    if (!date_is_valid(year, month, day)) return -1;
    if (month == kSpecialMonth) return day_number(kSpecialYear, 12, 31);
    return day_number(year, month, day);
}

// Writes n as `width` decimal digits (leading zeros).
char* put_digits(char* out, unsigned n, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return out + width;
}

char date_text_buffer[11];

uint64_t eight_bytes(std::string_view v) { return word_at(v.data()); }

// Recognises the nine written forms in one pass.  The forms are disjoint (the
// eight separated ones differ in separator and digit counts, the compact one
// has none), so this answers exactly as trying the patterns in order would.
// Returns the three numbers when the value has one of the forms, and 2 for
// the compact form (eight digits), 1 for a separated one; else 0.
int match_date_form(std::string_view v, unsigned* year, unsigned* month, unsigned* day) {
    const size_t n = v.size();
    if (n < 8 || n > 10) return 0;
    auto digit = [&](size_t i) { return is_digit(static_cast<unsigned char>(v[i])); };
    auto num = [&](size_t i) { return static_cast<unsigned>(v[i] - '0'); };
    if (n == 8 && is_eight_digits(eight_bytes(v))) {
        const CompactDate date = compact_date(eight_bytes(v));
        *year = date.year;
        *month = date.month;
        *day = date.day;
        return 2;
    }
    size_t i = 0;
    unsigned d = 0, m = 0;
    while (i < 2 && i < n && digit(i)) d = d * 10 + num(i++);
    if (i == 0 || i >= n) return 0;
    const char sep = v[i];
    if (sep != '/' && sep != '-') return 0;
    size_t j = ++i;
    while (i - j < 2 && i < n && digit(i)) m = m * 10 + num(i++);
    if (i == j || i >= n || v[i] != sep) return 0;
    ++i;
    if (n - i != 4 || !digit(i) || !digit(i + 1) || !digit(i + 2) || !digit(i + 3)) return 0;
    *year = num(i) * 1000 + num(i + 1) * 100 + num(i + 2) * 10 + num(i + 3);
    *month = m;
    *day = d;
    return 1;
}

// Fills the entry with field_date's answer for a field of the current line;
// a valid date's day number is left to work_out_day.
void fill_date_entry(int field, check_cache::DateEntry& c) {
    c = {field_cache::line_epoch, 0, false, Date{}, -1};
    unsigned year = 0, month = 0, day = 0;
    const int form = match_date_form(field_value_view(field), &year, &month, &day);
    if (form == 0) return;
    c.eight_digits = form == 2;
    c.form = 1;
    if (!date_is_valid(year, month, day)) return;
    c.form = 2;
    c.date = Date{year, month, day};
    c.day = check_cache::kDayToWorkOut;
}

check_cache::DateEntry uncached_date;

}  // namespace

namespace check_cache {
DateEntry dates[field_cache::kCachedFields];
NumberEntry numbers[field_cache::kCachedFields];

const DateEntry& work_out_date(int field) {
    DateEntry& c = static_cast<unsigned>(field) < static_cast<unsigned>(field_cache::kCachedFields)
                       ? dates[field]
                       : uncached_date;
    fill_date_entry(field, c);
    return c;
}

int32_t work_out_day(int field) {
    DateEntry& c = static_cast<unsigned>(field) < static_cast<unsigned>(field_cache::kCachedFields)
                       ? dates[field]
                       : uncached_date;
    const Date& d = c.date;
    c.day = d.month == kSpecialMonth ? kOpenDay : day_number(d.year, d.month, d.day);
    return c.day;
}
}  // namespace check_cache

const char* field_date_text(int field) {
    date_text_buffer[0] = '\0';
    Date date;
    if (field_date(field, &date)) {
        char* out = put_digits(date_text_buffer, date.day, 2);
        *out++ = '/';
        out = put_digits(out, date.month, 2);
        *out++ = '/';
        out = put_digits(out, date.year, 4);
        *out = '\0';
    }
    return date_text_buffer;
}

int compare_date_texts(const char* first, const char* second) {
    int32_t a = canonical_day_number(first);
    int32_t b = canonical_day_number(second);
    // A text that is no date lies before every date and equals none.
    if (a < 0 && b < 0) return -1;
    return a - b;
}

namespace {

int32_t number_of_text(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_white(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Wraps modulo 2^32, like the unsigned arithmetic it is done in.
    uint32_t n = 0;
    while (i < text.size() && is_digit(static_cast<unsigned char>(text[i])))
        n = n * 10u + static_cast<uint32_t>(text[i++] - '0');
    if (negative) n = 0u - n;
    return static_cast<int32_t>(n);
}

}  // namespace

namespace check_cache {
int32_t work_out_number(int field) {
    const int32_t n = number_of_text(field_text_view(field));
    if (static_cast<unsigned>(field) < static_cast<unsigned>(field_cache::kCachedFields))
        numbers[field] = {field_cache::line_epoch, n};
    return n;
}
}  // namespace check_cache
