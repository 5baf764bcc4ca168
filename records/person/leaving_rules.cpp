// Person rules of leaving, research and salary: DATELEFT, LEDEST, RESACT,
// UOA and TOTSAL.
#include "person.h"

namespace person {

namespace {

// The UOA code test: characters 1 and 2, in text order, strictly between "00"
// and "12" or strictly between "12" and "70", or exactly "99"; and character 3
// a letter.
bool uoa_code_passes(int f) {
    const std::string_view v = field_value_view(f);
    if (v.size() == 3) {
        // The common shape, three characters (the field's width): characters
        // 1 and 2 are the value's first two and character 3 its last, as the
        // part and class checks would read them.  Two characters in text
        // order are in the order of the number first * 256 + second.
        auto pair = [](unsigned char a, unsigned char b) { return a * 256u + b; };
        const unsigned p = pair(static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[1]));
        const bool p_ok = (pair('0', '0') < p && p < pair('1', '2')) ||
                          (pair('1', '2') < p && p < pair('7', '0')) || p == pair('9', '9');
        return p_ok && ascii::is_letter(static_cast<unsigned char>(v[2]));
    }
    const std::string_view p = field_part_view(f, 0, 2);
    const bool p_ok = ("00" < p && p < "12") || ("12" < p && p < "70") || p == "99";
    return p_ok && chars_in_class(f, 2, 1, "Alpha");
}

// RESACT is 1 or 2: is_numeric_in_range(RESACT, 1, 2) for a field of width
// 1, which wants exactly one digit.
bool resact_is_1_or_2() {
    const std::string_view v = field_value_view(RESACT);
    return is_char(v, '1') || is_char(v, '2');
}

// LEDEST is 01 to 15, 21, 22, 31 or 99: the two ranges of is_numeric_in_range
// (exactly two digits for a field of width 2) and the two codes.
bool ledest_has_left() {
    const int n = two_digit_number(field_value_view(LEDEST));
    return (n >= 1 && n <= 15) || n == 21 || n == 22 || n == 31 || n == 99;
}

}  // namespace

unsigned rule_dateleft() {
    run.current_severity = 0;
    // Date keys: an invalid date (-1) lies before every date.
    const LineDates& dates = line_dates();
    const DateFacts& d = dates.left;
    const bool open = d.key == kOpenKey;
    const bool in_period = d.key >= date_key(2004, 7, 31) && d.key <= date_key(2006, 7, 31);
    // 28990: not a valid YYYYMMDD date.
    if (!d.date8)
        if (const unsigned r = broken(rule(28990))) return r;
    // 28991: neither from 31/07/2004 to 31/07/2006 nor 31/12/9999.
    if (!in_period && !open)
        if (const unsigned r = broken(rule(28991))) return r;
    // 28992: LEDEST is 01 to 15, 21, 22, 31 or 99, and the date is 31/12/9999.
    if (open && ledest_has_left())
        if (const unsigned r = broken(rule(28992))) return r;
    // 28993: neither date is 31/12/9999, and the number of this field is less
    // than that of DATEFHEI (signed 32-bit numbers).
    if (!open) {
        const bool fhei_open = dates.fhei.key == kOpenKey;
        if (!fhei_open && date_number(d) < date_number(dates.fhei))
            if (const unsigned r = broken(rule(28993))) return r;
    }
    return 0;
}

unsigned rule_ledest() {
    run.current_severity = 0;
    // 28994 (severity 98): the value is not one of LEDEST's valid entries.
    if (!is_listed(LEDEST))
        if (const unsigned r = broken(rule(28994))) return r;
    return 0;
}

unsigned rule_resact() {
    run.current_severity = 0;
    // 28995 (severity 98): the value is not one of RESACT's valid entries.
    if (!is_listed(RESACT))
        if (const unsigned r = broken(rule(28995))) return r;
    return 0;
}

unsigned rule_uoa() {
    run.current_severity = 0;
    const int f = UOA;
    const bool xxx = field_value_view(f) == "XXX";
    // 28996: the code test fails, and the value is not "XXX".
    if (!xxx && !uoa_code_passes(f))
        if (const unsigned r = broken(rule(28996))) return r;
    // 28997: RESACT is 1 or 2, and the value is "XXX".
    if (xxx && resact_is_1_or_2())
        if (const unsigned r = broken(rule(28997))) return r;
    return 0;
}

unsigned rule_totsal() {
    run.current_severity = 0;
    // 28999: the value is not "9999999".
    if (field_value_view(TOTSAL) != "9999999")
        if (const unsigned r = broken(rule(28999))) return r;
    return 0;
}

}  // namespace person
