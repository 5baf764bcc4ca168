// The date facts of the person record's date fields.
#include "person.h"

namespace person {

namespace {

// Every written form of a date ("nnnnnnnn", "n/n/nnnn" to "nn-nn-nnnn") has
// 8 to 10 characters: a value of another length is no date.
constexpr size_t kShortestDate = 8;
constexpr size_t kLongestDate = 10;

// Fills in the facts of one date field.
inline void fill_date_facts(int field, DateFacts& d) {
    d.field = field;
    const std::string_view v = field_value_view(field);
    if (v.size() == 8 && is_eight_digits(word_at(v.data()))) {
        // Eight digits: the compact form yyyymmdd, read here directly.
        const CompactDate date = compact_date(word_at(v.data()));
        const bool valid = date_is_valid(date.year, date.month, date.day);
        // The date fields are 8 wide, so their text is this value and
        // field_number reads the eight digits as this number.
        const int32_t number = static_cast<int32_t>(date.year * 10000 + date.month * 100 + date.day);
        d.eight_digits = true;
        d.date8 = valid;
        d.key = !valid ? -1 : date.month == 99 ? kOpenKey : number;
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
    fill_date_facts(BIRTHDTE, dates.birth);
    fill_date_facts(DATEFHEI, dates.fhei);
    fill_date_facts(DATELEFT, dates.left);
    dates.epoch = field_cache::line_epoch;
}

}  // namespace person
