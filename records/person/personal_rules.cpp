// Person rules of the personal details: BIRTHDTE, GENDER, NATION and DISABLED.
#include "person.h"

namespace person {

unsigned rule_birthdte() {
    run.current_severity = 0;
    const int f = BIRTHDTE;
    // The date's key: an invalid date (-1) lies before every date.
    const int32_t date = field_date_key(f);
    const bool open = date == kOpenDateKey;
    // 29009: not a valid YYYYMMDD date, and not 31/12/9999.
    if (!field_is_date8(f) && !open)
        if (const unsigned r = broken(rule(29009))) return r;
    // 29010: not 31/12/9999 and not before 01/08/1990.
    if (!open && !(date < date_key(1990, 8, 1)))
        if (const unsigned r = broken(rule(29010))) return r;
    // 29011: not 31/12/9999, not 01/01/1901 and not after 31/07/1915.
    if (!open && date != date_key(1901, 1, 1) && !(date > date_key(1915, 7, 31)))
        if (const unsigned r = broken(rule(29011))) return r;
    return 0;
}

unsigned rule_gender() {
    run.current_severity = 0;
    // 29012: the value is not one of GENDER's valid entries.
    if (!is_valid_entry(GENDER))
        if (const unsigned r = broken(rule(29012))) return r;
    return 0;
}

unsigned rule_nation() {
    run.current_severity = 0;
    const int f = NATION;
    const std::string_view v = field_value_view(f);
    // 29013: not a valid entry, or one of the excluded codes 5826, 6826, 7826, 8826.
    if (!is_valid_entry_value(f, v) || is_one_of(v, {"5826", "6826", "7826", "8826"}))
        if (const unsigned r = broken(rule(29013))) return r;
    return 0;
}

unsigned rule_disabled() {
    run.current_severity = 0;
    // 28975: the value is not one of DISABLED's valid entries.
    if (!is_valid_entry(DISABLED))
        if (const unsigned r = broken(rule(28975))) return r;
    return 0;
}

}  // namespace person
