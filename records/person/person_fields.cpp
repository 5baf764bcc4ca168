// The bit tables of the short valid entries and the date facts of the person
// record's date fields.
#include <cstring>

#include "person_fields.h"

namespace {

constexpr unsigned kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A valid date as the date checks count it: year 1900 to 9999, then a real
// calendar day, or the special date 99/99/9999.
bool is_valid_date(unsigned year, unsigned month, unsigned day) {
    if (year < 1900 || year > 9999) return false;
    if (month >= 1 && month <= 12) {
        const unsigned length = month == 2 && is_leap_year(year) ? 29 : kMonthLengths[month - 1];
        if (day >= 1 && day <= length) return true;
    }
    return day == 99 && month == 99 && year == 9999;
}

// The eight bytes are all '0' to '9': every byte is 0x30 to 0x3F, and adding
// 6 keeps it below 0x40 (no byte carries into the next, as none exceeds 0x3F).
bool eight_digits(uint64_t w) {
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    constexpr uint64_t kThrees = 0x3030303030303030ull;
    return (w & kHigh) == kThrees && ((w + 0x0606060606060606ull) & kHigh) == kThrees;
}

// Every written form of a date ("nnnnnnnn", "n/n/nnnn" to "nn-nn-nnnn") has
// 8 to 10 characters: a value of another length is no date.
constexpr size_t kShortestDate = 8;
constexpr size_t kLongestDate = 10;

}  // namespace

namespace {

// Fills in the facts of one date field.
inline void fill_date_facts(int field, DateFacts& d) {
    d.field = field;
    const std::string_view v = field_value_view(field);
    uint64_t w = 0;
    if (v.size() == 8) std::memcpy(&w, v.data(), 8);
    if (v.size() == 8 && eight_digits(w)) {
        // Eight digits: the compact form yyyymmdd, read here directly.  The
        // first character is the lowest byte of w.  Less '0' each byte is
        // its digit; ten times each byte plus the next byte puts the
        // two-digit numbers of characters 1-2, 3-4, 5-6 and 7-8 into bytes
        // 0, 2, 4 and 6 (no byte exceeds 99, so none carries).
        const uint64_t digits = w - 0x3030303030303030ull;
        const uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFull;
        const unsigned year = static_cast<unsigned>(pairs & 0xFF) * 100 + static_cast<unsigned>((pairs >> 16) & 0xFF);
        const unsigned month = static_cast<unsigned>((pairs >> 32) & 0xFF);
        const unsigned day = static_cast<unsigned>((pairs >> 48) & 0xFF);
        const bool valid = is_valid_date(year, month, day);
        // The date fields are 8 wide, so their text is this value and
        // field_number reads the eight digits as this number.
        const int32_t number = static_cast<int32_t>(year * 10000 + month * 100 + day);
        d.eight_digits = true;
        d.date8 = valid;
        d.key = !valid ? -1 : month == 99 ? kOpenKey : number;
        d.number = number;
        return;
    }
    // Any other value: not eight digits, so no date8; a written form through
    // the engine's date check.
    d.eight_digits = false;
    d.date8 = false;
    d.key = -1;
    d.number = 0;
    Date date;
    if (v.size() >= kShortestDate && v.size() <= kLongestDate && field_date(field, &date))
        d.key = date.month == 99 ? kOpenKey
                                 : date_key(static_cast<int32_t>(date.year), static_cast<int32_t>(date.month),
                                            static_cast<int32_t>(date.day));
}

}  // namespace

void work_out_line_dates(LineDates& dates) {
    fill_date_facts(kBirthdte, dates.birth);
    fill_date_facts(kDatefhei, dates.fhei);
    fill_date_facts(kDateleft, dates.left);
    dates.epoch = field_cache::line_epoch;
}

bool is_listed_slow(int field) {
    const ValueList& list = record.field_table[field].valid_entries;
    if (list.index == nullptr || list.count == 0 || static_cast<unsigned>(field) > kTotsal)
        return is_valid_entry(field) != 0;
    ShortEntries& s = short_entries[field];
    if (s.count != list.count || s.last != list.entries[list.count - 1]) {
        // Tables never built are still all zero (static storage).
        if (s.count != 0) {
            std::memset(s.one, 0, sizeof s.one);
            std::memset(s.two, 0, sizeof s.two);
            std::memset(s.four_digits, 0, sizeof s.four_digits);
        }
        auto set_bit = [](uint64_t* bits, unsigned n) { bits[n / 64] |= uint64_t{1} << (n % 64); };
        for (uint32_t i = 0; i < list.count; ++i) {
            if (list.entries[i] == nullptr) continue;
            // An entry is a C text: its length is up to its NUL.
            const std::string_view e = list.entries[i];
            if (e.size() == 1) set_bit(s.one, static_cast<unsigned char>(e[0]));
            if (e.size() == 2)
                set_bit(s.two, static_cast<unsigned char>(e[0]) * 256u + static_cast<unsigned char>(e[1]));
            if (const int n = four_digit_number(e); n >= 0) set_bit(s.four_digits, static_cast<unsigned>(n));
        }
        s.count = list.count;
        s.last = list.entries[list.count - 1];
    }
    const int answer = short_entry_answer(s, field_value_view(field));
    return answer >= 0 ? answer == 1 : is_valid_entry(field) != 0;
}
