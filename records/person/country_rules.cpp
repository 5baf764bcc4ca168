// Person rules that depend on the institution's country (-g1 England,
// -g2 Scotland, -g3 Wales, -g4 Northern Ireland): ETHNIC, NATID1, NATID2 and
// ABLWELSH.
#include "person.h"

namespace person {

namespace {

// England, Scotland or Northern Ireland is selected.
bool outside_wales() {
    return country_selected(kEngland) || country_selected(kScotland) || country_selected(kNorthernIreland);
}

}  // namespace

unsigned rule_ethnic() {
    run.current_severity = 0;
    const int f = ETHNIC;
    const std::string_view value = field_value_view(f);
    // 28967: England, Wales or Scotland selected, and the value is "14".
    if (value == "14" && (country_selected(kEngland) || country_selected(kWales) || country_selected(kScotland)))
        if (const unsigned r = broken(rule(28967))) return r;
    // 29014: the value is not one of ETHNIC's valid entries.
    if (!is_valid_entry_value(f, value))
        if (const unsigned r = broken(rule(29014))) return r;
    // 29015: England, Wales or Northern Ireland selected, and the value is "13".
    if (value == "13" &&
        (country_selected(kEngland) || country_selected(kWales) || country_selected(kNorthernIreland)))
        if (const unsigned r = broken(rule(29015))) return r;
    return 0;
}

unsigned rule_natid1() {
    run.current_severity = 0;
    const int f = NATID1;
    const std::string_view value = field_value_view(f);
    // 28968: the value is not one of NATID1's valid entries.
    if (!is_valid_entry_value(f, value))
        if (const unsigned r = broken(rule(28968))) return r;
    // 28969: Wales selected, and the value is "X".
    if (value == "X" && country_selected(kWales))
        if (const unsigned r = broken(rule(28969))) return r;
    // 28970: NATID2 is B, E, I, O, S or W, and the value is X, R or U.
    if (is_one_of(value, {"X", "R", "U"}) && is_one_of(field_value_view(NATID2), {"B", "E", "I", "O", "S", "W"}))
        if (const unsigned r = broken(rule(28970))) return r;
    // 28971: England, Scotland or Northern Ireland selected, and the value is not "X".
    if (value != "X" && outside_wales())
        if (const unsigned r = broken(rule(28971))) return r;
    return 0;
}

unsigned rule_natid2() {
    run.current_severity = 0;
    const int f = NATID2;
    const std::string_view value = field_value_view(f);
    // 28972: the value is not one of NATID2's valid entries.
    if (!is_valid_entry_value(f, value))
        if (const unsigned r = broken(rule(28972))) return r;
    // 28973: Wales not selected (also with no country at all), and the value is not "X".
    if (value != "X" && !country_selected(kWales))
        if (const unsigned r = broken(rule(28973))) return r;
    // 28974: NATID1 is X, R or U, and the value is not "X".
    if (value != "X" && is_one_of(field_value_view(NATID1), {"X", "R", "U"}))
        if (const unsigned r = broken(rule(28974))) return r;
    return 0;
}

unsigned rule_ablwelsh() {
    run.current_severity = 0;
    const int f = ABLWELSH;
    const std::string_view value = field_value_view(f);
    // 28988: the value is not one of ABLWELSH's valid entries.
    if (!is_valid_entry_value(f, value))
        if (const unsigned r = broken(rule(28988))) return r;
    // 28989: England, Scotland or Northern Ireland selected, and the value is not "X".
    if (value != "X" && outside_wales())
        if (const unsigned r = broken(rule(28989))) return r;
    return 0;
}

}  // namespace person
