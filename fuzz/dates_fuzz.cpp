// Fuzz target: the date checks and the pattern check.
//
// Input: up to the first line feed, a comma-separated line whose first two
// fields are the values under test; after it, a pattern, a NUL byte and a
// text for matches_pattern.
//
// What must hold, against small references written from the rules:
// matches_pattern answers as a walk of the pattern characters n, C, A, w and
// the "?" / backslash literal pairs; field_date accepts exactly the nine
// written forms with a valid calendar date (or the special date), leaves
// the caller's date untouched when no form matches and sets it to 0/0/0 for
// an impossible date; field_is_date8, field_date_text, day_number,
// compare_date_texts and field_number agree with plain counting.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/checks/checks.h"
#include "engine/input/field_access.h"
#include "engine/run/settings.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 4096;

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool white(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The pattern rules, walked from the first characters.
bool reference_match(std::string_view text, std::string_view pattern) {
    size_t literals = 0;
    for (char p : pattern)
        if (p == '?' || p == '\\') ++literals;
    if (text.size() != pattern.size() - literals) return false;
    size_t p = 0;
    for (unsigned char c : text) {
        if (p >= pattern.size()) return false;
        char kind = pattern[p++];
        if (kind == '?' || kind == '\\') {
            if (p >= pattern.size() || static_cast<unsigned char>(pattern[p]) != c) return false;
            ++p;
            continue;
        }
        bool ok = (kind == 'n' && digit(c)) || (kind == 'C' && letter(c)) ||
                  (kind == 'A' && (letter(c) || digit(c))) || (kind == 'w' && white(c));
        if (!ok) return false;
    }
    return true;
}

constexpr const char* kDateForms[9] = {"nn?/nn?/nnnn", "n?/n?/nnnn", "n?/nn?/nnnn", "nn?/n?/nnnn", "nn?-nn?-nnnn",
                                       "n?-n?-nnnn",   "n?-nn?-nnnn", "nn?-n?-nnnn", "nnnnnnnn"};

bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned month_days(unsigned y, unsigned m) {
    static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days from 1 January 1900 counted year by year and month by month.
int32_t counted_day_number(unsigned y, unsigned m, unsigned d) {
    int32_t n = 0;
    for (unsigned year = 1900; year < y; ++year) n += leap(year) ? 366 : 365;
    for (unsigned month = 1; month < m; ++month) n += static_cast<int32_t>(month_days(y, month));
    return n + static_cast<int32_t>(d) - 1;
}

unsigned number_of(std::string_view digits) {
    unsigned n = 0;
    for (char c : digits) n = n * 10 + static_cast<unsigned>(c - '0');
    return n;
}

// 0: no form matches; 1: a form matches but the date is impossible; 2: valid.
int reference_date(std::string_view v, Date* date) {
    bool matched = false;
    for (const char* form : kDateForms) matched = matched || reference_match(v, form);
    if (!matched) return 0;
    unsigned y, m, d;
    size_t first = v.find_first_of("/-");
    if (first == std::string_view::npos) {
        y = number_of(v.substr(0, 4));
        m = number_of(v.substr(4, 2));
        d = number_of(v.substr(6, 2));
    } else {
        size_t last = v.find_last_of("/-");
        d = number_of(v.substr(0, first));
        m = number_of(v.substr(first + 1, last - first - 1));
        y = number_of(v.substr(last + 1));
    }
    bool valid = y >= 1900 && y <= 9999 &&
                 ((m >= 1 && m <= 12 && d >= 1 && d <= month_days(y, m)) || (d == 99 && m == 99 && y == 9999));
    if (!valid) return 1;
    *date = Date{y, m, d};
    return 2;
}

void check_date_field(int field, std::string* text, Date* date, bool* real) {
    std::string_view v = field_value_view(field);
    Date want{};
    int kind = reference_date(v, &want);
    Date got{7, 7, 7};
    int answer = field_date(field, &got);
    FUZZ_CHECK(answer == (kind == 2 ? 1 : 0));
    if (kind == 0) FUZZ_CHECK(got.year == 7 && got.month == 7 && got.day == 7);
    if (kind == 1) FUZZ_CHECK(got.year == 0 && got.month == 0 && got.day == 0);
    if (kind == 2) FUZZ_CHECK(got.year == want.year && got.month == want.month && got.day == want.day);
    FUZZ_CHECK(field_date(field, nullptr) == answer);
    FUZZ_CHECK(field_is_date8(field) == (answer && reference_match(v, "nnnnnnnn") ? 1 : 0));

    char canonical[16] = "";
    if (answer) std::snprintf(canonical, sizeof canonical, "%02u/%02u/%04u", want.day, want.month, want.year);
    *text = field_date_text(field);
    FUZZ_CHECK(*text == canonical);
    *date = want;
    *real = answer && want.month != 99;
    if (*real) FUZZ_CHECK(day_number(want.year, want.month, want.day) == counted_day_number(want.year, want.month, want.day));
}

void check_number_field(int field) {
    std::string_view t = field_text_view(field);
    size_t i = 0;
    while (i < t.size() && white(static_cast<unsigned char>(t[i]))) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int64_t n = 0;
    size_t digits = 0;
    for (; i < t.size() && digit(static_cast<unsigned char>(t[i])); ++i, ++digits) n = n * 10 + (t[i] - '0');
    if (digits <= 9) FUZZ_CHECK(field_number(field) == (negative ? -n : n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t lf = input.find('\n');
    std::string_view line = input.substr(0, lf);
    std::string_view rest = lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1);

    size_t nul = rest.find('\0');
    std::string_view pattern = rest.substr(0, nul);
    std::string_view text = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    FUZZ_CHECK(matches_pattern(text, pattern) == (reference_match(text, pattern) ? 1 : 0));
    for (const char* form : kDateForms)
        FUZZ_CHECK(matches_pattern(text, form) == (reference_match(text, form) ? 1 : 0));

    settings.input_type = kCommaSeparated;
    load_current_line(line);
    std::string texts[2];
    Date dates[2];
    bool real[2];
    for (int f = 0; f < 2; ++f) {
        check_date_field(f, &texts[f], &dates[f], &real[f]);
        check_number_field(f);
    }
    const int32_t diff = compare_date_texts(texts[0].c_str(), texts[1].c_str());
    if (real[0] && real[1])
        FUZZ_CHECK(diff == counted_day_number(dates[0].year, dates[0].month, dates[0].day) -
                               counted_day_number(dates[1].year, dates[1].month, dates[1].day));
    for (int f = 0; f < 2; ++f) {
        if (texts[f].empty()) continue;
        FUZZ_CHECK(compare_date_texts(texts[f].c_str(), texts[f].c_str()) == 0);
        FUZZ_CHECK(compare_date_texts("", texts[f].c_str()) != 0);
        FUZZ_CHECK(compare_date_texts(texts[f].c_str(), "") != 0);
    }
    return 0;
}
