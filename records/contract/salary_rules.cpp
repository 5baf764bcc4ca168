// Contract rule functions of the salary fields: SPOINT (the spine point code)
// and SALREF (the salary).
#include "contract.h"

namespace contract {

namespace {

// A valid SPOINT code: a letter and two digits ("Cnn") whose character 1 and
// characters 2 and 3 (in text order, which for two digits is the order of
// their number) fit one row of I06-I92, I04, F01-F51, C01-C33 (Wales not
// selected), C01-C22 (Wales).  Character 1 is compared exactly.
bool is_spoint_code(int f) {
    if (!field_matches_pattern(f, "Cnn")) return false;
    const std::string_view letter = field_part_view(f, 0, 1);
    const std::string_view n = field_part_view(f, 1, 2);
    const auto from_to = [&](std::string_view low, std::string_view high) {
        return !text_before(n, low) && !text_after(n, high);
    };
    if (letter == "I") return from_to("06", "92") || n == "04";
    if (letter == "F") return from_to("01", "51");
    if (letter == "C") return country_selected(kWales) ? from_to("01", "22") : from_to("01", "33");
    return false;
}

}  // namespace

unsigned rule_spoint() {
    const int f = SPOINT;
    run.current_severity = 0;
    const bool xxx = value_is(f, "XXX");
    // 29049: not "XXX" and not a valid SPOINT code.
    if (!xxx && !is_spoint_code(f))
        if (const unsigned r = broken(rule(29049))) return r;
    // 29093: SALREF is not "XXXXXXX" and the value is not "XXX".
    if (!xxx && !value_is(SALREF, "XXXXXXX"))
        if (const unsigned r = broken(rule(29093))) return r;
    return 0;
}

unsigned rule_salref() {
    const int f = SALREF;
    run.current_severity = 0;
    const bool xxx = value_is(f, "XXXXXXX");
    // 29050: not "XXXXXXX", and not seven digits of which the first is "0".
    if (!xxx && !(is_numeric_in_range(f, 0, 9999999) && field_part_view(f, 0, 1) == "0"))
        if (const unsigned r = broken(rule(29050))) return r;
    // 29051: not "XXXXXXX", and the text comes after "0300000".
    if (!xxx && text_after(field_text_view(f), "0300000"))
        if (const unsigned r = broken(rule(29051))) return r;
    // 29052: "0000000".
    if (value_is(f, "0000000"))
        if (const unsigned r = broken(rule(29052))) return r;
    // 29099: SPOINT is not "XXX" and the value is not "XXXXXXX".
    if (!xxx && !value_is(SPOINT, "XXX"))
        if (const unsigned r = broken(rule(29099))) return r;
    // 29100 (a warning): the text comes before "0001000".
    if (text_before(field_text_view(f), "0001000"))
        if (const unsigned r = broken(rule(29100))) return r;
    return 0;
}

}  // namespace contract
