// Person rules of leaving, research and salary: DATELEFT, LEDEST, RESACT,
// UOA and TOTSAL.
#include "person.h"

namespace person {

namespace {

// The UOA code test: characters 1 and 2, in text order, strictly between "00"
// and "12" or strictly between "12" and "70", or exactly "99"; and character 3
// a letter.
bool uoa_code_passes(int f) {
    const std::string_view p = field_part_view(f, 0, 2);
    const bool p_ok = (text_after(p, "00") && text_before(p, "12")) || (text_after(p, "12") && text_before(p, "70")) ||
                      p == "99";
    return p_ok && chars_in_class(f, 2, 1, "Alpha");
}

// LEDEST is 01 to 15, 21, 22, 31 or 99.
bool ledest_has_left() {
    return is_numeric_in_range(LEDEST, 1, 15) || is_numeric_in_range(LEDEST, 21, 22) ||
           is_one_of(field_value_view(LEDEST), {"31", "99"});
}

}  // namespace

unsigned rule_dateleft() {
    run.current_severity = 0;
    const int f = DATELEFT;
    // The date's key: an invalid date (-1) lies before every date.
    const int32_t date = field_date_key(f);
    const bool open = date == kOpenDateKey;
    // 28990: not a valid YYYYMMDD date.
    if (!field_is_date8(f))
        if (const unsigned r = broken(rule(28990))) return r;
    // 28991: neither from 31/07/2004 to 31/07/2006 nor 31/12/9999.
    if (!(date >= date_key(2004, 7, 31) && date <= date_key(2006, 7, 31)) && !open)
        if (const unsigned r = broken(rule(28991))) return r;
    // 28992: LEDEST is 01 to 15, 21, 22, 31 or 99, and the date is 31/12/9999.
    if (open && ledest_has_left())
        if (const unsigned r = broken(rule(28992))) return r;
    // 28993: neither date is 31/12/9999, and the number of this field is less
    // than that of DATEFHEI (signed 32-bit numbers).
    if (!open && field_date_key(DATEFHEI) != kOpenDateKey && field_number(f) < field_number(DATEFHEI))
        if (const unsigned r = broken(rule(28993))) return r;
    return 0;
}

unsigned rule_ledest() {
    run.current_severity = 0;
    // 28994 (severity 98): the value is not one of LEDEST's valid entries.
    if (!is_valid_entry(LEDEST))
        if (const unsigned r = broken(rule(28994))) return r;
    return 0;
}

unsigned rule_resact() {
    run.current_severity = 0;
    // 28995 (severity 98): the value is not one of RESACT's valid entries.
    if (!is_valid_entry(RESACT))
        if (const unsigned r = broken(rule(28995))) return r;
    return 0;
}

unsigned rule_uoa() {
    run.current_severity = 0;
    const int f = UOA;
    const bool xxx = value_is(f, "XXX");
    // 28996: the code test fails, and the value is not "XXX".
    if (!xxx && !uoa_code_passes(f))
        if (const unsigned r = broken(rule(28996))) return r;
    // 28997: RESACT is 1 or 2, and the value is "XXX".
    if (xxx && is_numeric_in_range(RESACT, 1, 2))
        if (const unsigned r = broken(rule(28997))) return r;
    return 0;
}

unsigned rule_totsal() {
    run.current_severity = 0;
    // 28999: the value is not "9999999".
    if (!value_is(TOTSAL, "9999999"))
        if (const unsigned r = broken(rule(28999))) return r;
    return 0;
}

}  // namespace person
