// Person rules of the personal details: BIRTHDTE, GENDER, NATION and DISABLED.
#include "person.h"

namespace person {

unsigned rule_birthdte() {
    run.current_severity = 0;
    // Date keys: an invalid date (-1) lies before every date.
    const DateFacts& d = line_dates().birth;
    const bool open = d.key == kOpenKey;
    // 29009: not a valid YYYYMMDD date, and not 31/12/9999.
    if (!d.date8 && !open && !rule_ignored(29009))
        return report_rule(29009, 99,
                           "This field must contain a date in the format YYYYMMDD, or be "
                           "99991231 or 19010101.");
    // 29010: not 31/12/9999 and not before 01/08/1990.
    if (!open && !(d.key < date_key(1990, 8, 1)) && !rule_ignored(29010))
        return report_rule(29010, 99,
                           "If BIRTHDTE<>99991231 or <>19010101 then BIRTHDTE must be before "
                           "19900801.");
    // 29011: not 31/12/9999, not 01/01/1901 and not after 31/07/1915.
    if (!open && d.key != date_key(1901, 1, 1) &&
        !(d.key > date_key(1915, 7, 31)) && !rule_ignored(29011))
        return report_rule(29011, 99,
                           "If BIRTHDTE<>99991231 or <>19010101 then BIRTHDTE must be after "
                           "19150731.");
    return 0;
}

unsigned rule_gender() {
    run.current_severity = 0;
    // 29012: the value is not one of GENDER's valid entries.
    if (!is_listed(GENDER) && !rule_ignored(29012))
        return report_rule(29012, 99, "This field must contain a valid code.");
    return 0;
}

unsigned rule_nation() {
    run.current_severity = 0;
    const int f = NATION;
    // 29013: not a valid entry, or one of the excluded codes 5826, 6826, 7826, 8826.
    // The excluded codes are "5826" to "8826" in steps of 1000: a first
    // character from 5 to 8 and then "826".
    const std::string_view v = field_value_view(f);
    const bool excluded = v.size() == 4 && v[0] >= '5' && v[0] <= '8' && v.substr(1) == "826";
    const bool broken = !is_listed(f, v) || excluded;
    if (broken && !rule_ignored(29013))
        return report_rule(29013, 99,
                           "This field must contain a valid code (see Appendix 2) with the "
                           "exception of 5826, 6826, 7826 and 8826.");
    return 0;
}

unsigned rule_disabled() {
    run.current_severity = 0;
    // 28975: the value is not one of DISABLED's valid entries.
    if (!is_listed(DISABLED) && !rule_ignored(28975))
        return report_rule(28975, 99, "This field must contain a valid code.");
    return 0;
}

}  // namespace person
