// The date checks and the number of a field: field_date with its nine
// written forms, field_is_date8, the canonical date text dd/mm/yyyy, day
// numbers and the order of two date texts, and field_number.
#include "checks/dates.h"

#include "base/ascii.h"
#include "base/bits.h"
#include "base/thread_local.h"
#include "checks/digits.h"
#include "checks/numbers.h"
#include "input/field_access.h"

namespace {

using ascii::is_digit;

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


VARN_THREAD_LOCAL char date_text_buffer[11];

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
    if (n == 8 && is_eight_digits(word_at(v.data()))) {
        // yyyymmdd: the four two-digit numbers of the word.
        const uint64_t pairs = digit_pairs(word_at(v.data()));
        *year = static_cast<unsigned>(pairs & 0xFF) * 100 + static_cast<unsigned>((pairs >> 16) & 0xFF);
        *month = static_cast<unsigned>((pairs >> 32) & 0xFF);
        *day = static_cast<unsigned>(pairs >> 48);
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

VARN_THREAD_LOCAL DateAnswer uncached_date;

}  // namespace

const DateAnswer& work_out_date(int field) {
    const bool viewed = static_cast<unsigned>(field) < static_cast<unsigned>(kViewedFields);
    DateAnswer& a = viewed ? current_line.dates[field] : uncached_date;
    const FieldView& v = view_of(field);
    unsigned year = 0, month = 0, day = 0;
    const int form = match_date_form(std::string_view(v.data, v.value_length), &year, &month, &day);
    if (form == 0) {
        a = DateAnswer{current_line.number, 0, false, 0, 0, 0, -1};
        return a;
    }
    // yyyymmdd: for eight digits also the field's number, as field_number
    // reads it from the field's text when that is the value: noted for it.
    const int32_t digits = date_key(year, month, day);
    if (form == 2 && viewed && v.text_length == v.value_length)
        current_line.numbers[field] = {current_line.number, digits};
    if (!date_is_valid(year, month, day))
        a = DateAnswer{current_line.number, 1, form == 2, 0, 0, 0, -1};
    else
        a = DateAnswer{current_line.number, 2, form == 2, year, month, day,
                       month == kSpecialMonth ? kOpenDateKey : digits};
    return a;
}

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

int32_t work_out_number(int field) {
    const int32_t n = read_integer(field_text_view(field));
    if (static_cast<unsigned>(field) < static_cast<unsigned>(kViewedFields))
        current_line.numbers[field] = {current_line.number, n};
    return n;
}
