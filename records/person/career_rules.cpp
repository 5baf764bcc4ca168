// Person rules of the career in higher education: DATEFHEI, PREVEMP, PREVHEI,
// HQHELD, ACCDIS1, ACCDIS2 and REGBODY.
#include "person.h"

namespace person {

namespace {

// HQHELD is 31, 32, 97, 98, 99 or XX: then ACCDIS1 and ACCDIS2 must be XXXX.
bool hqheld_wants_xxxx() { return is_one_of(field_value_view(HQHELD), {"31", "32", "97", "98", "99", "XX"}); }

// PREVEMP is 02 to 15, 99 or XX: then PREVHEI must be XXXX.  (A two-digit
// number from 2 to 15 is exactly one of "02" to "15".)
bool prevemp_wants_xxxx() {
    return is_numeric_in_range(PREVEMP, 2, 15) || is_one_of(field_value_view(PREVEMP), {"99", "XX"});
}

}  // namespace

unsigned rule_datefhei() {
    run.current_severity = 0;
    const int f = DATEFHEI;
    // The date's key: an invalid date (-1) lies before every date.
    const int32_t date = field_date_key(f);
    const bool open = date == kOpenDateKey;
    // 28976: not a valid YYYYMMDD date, and not 31/12/9999.
    if (!field_is_date8(f) && !open)
        if (const unsigned r = broken(rule(28976))) return r;
    // 28977: not 31/12/9999 and not before 01/08/2006.
    if (!open && !(date < date_key(2006, 8, 1)))
        if (const unsigned r = broken(rule(28977))) return r;
    // 28978: neither date is 31/12/9999, and the number of BIRTHDTE is not less
    // than this field's (signed 32-bit numbers).
    if (!open && field_date_key(BIRTHDTE) != kOpenDateKey && !(field_number(BIRTHDTE) < field_number(f)))
        if (const unsigned r = broken(rule(28978))) return r;
    return 0;
}

unsigned rule_prevemp() {
    run.current_severity = 0;
    const int f = PREVEMP;
    const std::string_view value = field_value_view(f);
    // 28979: the value is not one of PREVEMP's valid entries.
    if (!is_valid_entry_value(f, value))
        if (const unsigned r = broken(rule(28979))) return r;
    // 29000: PREVHEI is not "XXXX", and the value is neither "01" nor "21".
    if (!value_is(PREVHEI, "XXXX") && !is_one_of(value, {"01", "21"}))
        if (const unsigned r = broken(rule(29000))) return r;
    return 0;
}

unsigned rule_prevhei() {
    run.current_severity = 0;
    const int f = PREVHEI;
    const std::string_view value = field_value_view(f);
    // 28980: not a valid entry, and neither "XXXX" nor "4001".
    if (!is_one_of(value, {"XXXX", "4001"}) && !is_valid_entry_value(f, value))
        if (const unsigned r = broken(rule(28980))) return r;
    // 29001: PREVEMP is 02 to 15, 99 or XX, and the value is not "XXXX".
    if (value != "XXXX" && prevemp_wants_xxxx())
        if (const unsigned r = broken(rule(29001))) return r;
    return 0;
}

unsigned rule_hqheld() {
    run.current_severity = 0;
    // 28981: the value is not one of HQHELD's valid entries.
    if (!is_valid_entry(HQHELD))
        if (const unsigned r = broken(rule(28981))) return r;
    return 0;
}

unsigned rule_accdis1() {
    run.current_severity = 0;
    const int f = ACCDIS1;
    const bool xxxx = value_is(f, "XXXX");
    // 28982: not a SUBJCODE, and not "XXXX".
    if (!xxxx && !field_is_subjcode(f))
        if (const unsigned r = broken(rule(28982))) return r;
    // 28983: HQHELD is 31, 32, 97, 98, 99 or XX, and the value is not "XXXX".
    if (!xxxx && hqheld_wants_xxxx())
        if (const unsigned r = broken(rule(28983))) return r;
    return 0;
}

unsigned rule_accdis2() {
    run.current_severity = 0;
    const int f = ACCDIS2;
    const bool xxxx = value_is(f, "XXXX");
    // 28984: not a SUBJCODE, and not "XXXX".
    if (!xxxx && !field_is_subjcode(f))
        if (const unsigned r = broken(rule(28984))) return r;
    // 28985: ACCDIS1 is "XXXX", and the value is not "XXXX".
    if (!xxxx && value_is(ACCDIS1, "XXXX"))
        if (const unsigned r = broken(rule(28985))) return r;
    // 28986: HQHELD is 31, 32, 97, 98, 99 or XX, and the value is not "XXXX".
    if (!xxxx && hqheld_wants_xxxx())
        if (const unsigned r = broken(rule(28986))) return r;
    return 0;
}

unsigned rule_regbody() {
    run.current_severity = 0;
    // 28987: the value is not one of REGBODY's valid entries.
    if (!is_valid_entry(REGBODY))
        if (const unsigned r = broken(rule(28987))) return r;
    return 0;
}

}  // namespace person
