// Contract rule functions of the salary fields: SPOINT (the spine point code)
// and SALREF (the salary).
#include "contract.h"

namespace contract {

namespace {

// A valid SPOINT code: a letter and two digits ("Cnn"), fitting one row of
// the code table I06-I92, I04, F01-F51, C01-C33 (Wales not selected), C01-C22
// (Wales).  The rows are ranges of characters 2 and 3 in text order, which
// for two digits is the order of their number.
bool is_spoint_code(std::string_view v) {
    if (v.size() != 3 || !(v[1] >= '0' && v[1] <= '9') || !(v[2] >= '0' && v[2] <= '9')) return false;
    const int n = (v[1] - '0') * 10 + (v[2] - '0');
    switch (v[0]) {
        case 'I': return (n >= 6 && n <= 92) || n == 4;
        case 'F': return n >= 1 && n <= 51;
        case 'C': return n >= 1 && n <= (country_selected(kWales) ? 22 : 33);
        default: return false;  // no other letter (nor any other character) starts a code
    }
}

// Seven digits, and the number they spell.  The view's first eight bytes
// may be read (a field's view has the line buffer behind it); the eighth is
// set to "0", so that the word spells 10 times the number.
bool is_seven_digits(std::string_view v, uint32_t* n) {
    if (v.size() != 7) return false;
    const uint64_t w = (word_at(v.data()) & 0x00FFFFFFFFFFFFFFull) | (uint64_t{'0'} << 56);
    if (!is_eight_digits(w)) return false;
    *n = eight_digit_number(w) / 10;
    return true;
}

}  // namespace

unsigned rule_spoint() {
    const int f = SPOINT;
    run.current_severity = 0;
    const bool xxx = field_value_view(f) == "XXX";
    // 29049: not "XXX" and not a valid SPOINT code.
    if (!xxx && !is_spoint_code(field_value_view(f)))
        if (const unsigned r = broken(rule(29049))) return r;
    // 29093: SALREF is not "XXXXXXX" and the value is not "XXX".
    if (!xxx && !value_is(SALREF, "XXXXXXX"))
        if (const unsigned r = broken(rule(29093))) return r;
    return 0;
}

unsigned rule_salref() {
    const int f = SALREF;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    bool xxx, bad_form, above_0300000, zeros, below_0001000;
    const bool width_7 = record.field_table[f].width == 7;
    uint32_t n;
    if (width_7 && is_seven_digits(v, &n)) {
        // Seven digits, the common form.  The text (cut to the width of 7) is
        // the value, it is a whole number in range, and between texts of seven
        // digits text order is number order: each test is on the number.
        xxx = false;
        bad_form = v[0] != '0';
        above_0300000 = n > 300000;
        zeros = n == 0;
        below_0001000 = n < 1000;
    } else if (width_7 && v == "XXXXXXX") {
        // "XXXXXXX", the other common form: the tests guarded by it are not
        // asked, it is no "0000000", and its text (the value) starts with "X",
        // which comes after "0001000".
        xxx = true;
        bad_form = above_0300000 = zeros = below_0001000 = false;
    } else {
        const std::string_view text = field_text_view(f);
        xxx = v == "XXXXXXX";
        // Seven digits with a leading "0".
        bad_form = !(is_numeric_in_range(f, 0, 9999999) && field_part_view(f, 0, 1) == "0");
        above_0300000 = text_after(text, "0300000");
        zeros = v == "0000000";
        below_0001000 = text_before(text, "0001000");
    }
    // 29050: not "XXXXXXX", and not seven digits with a leading "0".
    if (!xxx && bad_form)
        if (const unsigned r = broken(rule(29050))) return r;
    // 29051: not "XXXXXXX", and the text comes after "0300000".
    if (!xxx && above_0300000)
        if (const unsigned r = broken(rule(29051))) return r;
    // 29052: "0000000".
    if (zeros)
        if (const unsigned r = broken(rule(29052))) return r;
    // 29099: SPOINT is not "XXX" and the value is not "XXXXXXX".
    if (!xxx && !value_is(SPOINT, "XXX"))
        if (const unsigned r = broken(rule(29099))) return r;
    // 29100 (a warning): the text comes before "0001000".
    if (below_0001000)
        if (const unsigned r = broken(rule(29100))) return r;
    return 0;
}

}  // namespace contract
