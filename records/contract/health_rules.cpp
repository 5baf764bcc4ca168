// Contract rule functions of the health service fields: NHSCON, NHSCONGR,
// HSPEC and HEIJOINT.
#include "contract.h"

namespace contract {

namespace {

// NHSCON is a number from 1 to 3.
bool nhscon_1_to_3() { return is_numeric_in_range(NHSCON, 1, 3); }

}  // namespace

unsigned rule_nhscon() {
    const int f = NHSCON;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29053: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29053))) return r;
    // 29054: a qualifying 2A, TERMS is not "3", and the value is "X".
    if (v == "X" && !fact(kTermsIs3) && qualifying_2a())
        if (const unsigned r = broken(rule(29054))) return r;
    return 0;
}

unsigned rule_nhscongr() {
    const int f = NHSCONGR;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29055: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29055))) return r;
    // 29056: NHSCON 1-3, HSPEC 01-13 or 21, TERMS is not "3", and the value is "XX".
    if (v == "XX" && !fact(kTermsIs3) && nhscon_1_to_3() &&
        (is_numeric_in_range(HSPEC, 1, 13) || value_is(HSPEC, "21")))
        if (const unsigned r = broken(rule(29056))) return r;
    return 0;
}

unsigned rule_hspec() {
    const int f = HSPEC;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29057: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29057))) return r;
    // 29058: NHSCON 1-3, TERMS is not "3", and the value is "XX".
    if (v == "XX" && !fact(kTermsIs3) && nhscon_1_to_3())
        if (const unsigned r = broken(rule(29058))) return r;
    return 0;
}

unsigned rule_heijoint() {
    const int f = HEIJOINT;
    run.current_severity = 0;
    // 29059: not a valid entry and not "XXXX".
    const std::string_view v = field_value_view(f);
    // (The two tests asked the other way round: both have no effect, and
    // "XXXX", the common value, then needs no look-up.)
    if (v != "XXXX" && !is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29059))) return r;
    return 0;
}

}  // namespace contract
