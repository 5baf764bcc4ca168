// Contract rule functions of the terms of employment: TERMS, MOEMP, ACEMPFUN,
// CONFTE, TCHWLH, GRADE, SMPH, SOBS, PSCAG and SSOBS.
#include "contract.h"

namespace contract {

unsigned rule_terms() {
    const int f = TERMS;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29027: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29027))) return r;
    // 29028: RECID is "71140" and the value is not "3".
    if (fact(kRecidIs71140) && v != "3")
        if (const unsigned r = broken(rule(29028))) return r;
    return 0;
}

unsigned rule_moemp() {
    const int f = MOEMP;
    run.current_severity = 0;
    // 29029: not a valid entry.
    if (!is_valid_entry(f))
        if (const unsigned r = broken(rule(29029))) return r;
    // 29030: TERMS is "3" and the value is not 3, 4 or 5.
    if (fact(kTermsIs3) && !is_numeric_in_range(f, 3, 5))
        if (const unsigned r = broken(rule(29030))) return r;
    return 0;
}

unsigned rule_acempfun() {
    const int f = ACEMPFUN;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    const bool x = v == "X";
    // 29031: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29031))) return r;
    // 29032: some ACTn is "2A", TERMS is not "3", and the value is "X".
    if (x && fact(kSomeActIs2A) && !fact(kTermsIs3))
        if (const unsigned r = broken(rule(29032))) return r;
    // 29090: every ACTn a listed ACT code, and the value is not "X".
    if (!x && all_acts_listed())
        if (const unsigned r = broken(rule(29090))) return r;
    return 0;
}

unsigned rule_confte() {
    const int f = CONFTE;
    run.current_severity = 0;
    const bool open_ended = fact(kEndconIsOpen);
    // The value read as nnn.n (is_decimal_in_range's reading): "000.0" is the
    // one value that reads as 0 tenths.
    const int32_t tenths = field_tenths(f);
    const bool zero = tenths == 0;
    // ENDCON's number, asked once for the three rules below.
    const uint32_t endcon = unsigned_number(ENDCON);
    // 29033: not nnn.n from 000.0 to 100.0.
    if (!(tenths >= 0 && tenths <= 1000))
        if (const unsigned r = broken(rule(29033))) return r;
    // 29034: ENDCON after 20050731 (and not "99991231"), and the value is "000.0".
    if (endcon > 20050731 && !open_ended && zero)
        if (const unsigned r = broken(rule(29034))) return r;
    // 29035: ENDCON is "99991231" and the value is "000.0".
    if (open_ended && zero)
        if (const unsigned r = broken(rule(29035))) return r;
    // 29036: ENDCON at most 20050731, and the value is not "000.0".
    if (endcon <= 20050731 && !zero)
        if (const unsigned r = broken(rule(29036))) return r;
    return 0;
}

unsigned rule_tchwlh() {
    const int f = TCHWLH;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    const bool x = v == "X";
    // 29037: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29037))) return r;
    // 29038: some ACTn is "2A", TERMS is not "3", Wales selected, and the value is "X".
    if (x && fact(kSomeActIs2A) && !fact(kTermsIs3) && country_selected(kWales))
        if (const unsigned r = broken(rule(29038))) return r;
    // 29039: England, Scotland or Northern Ireland selected, and the value is not "X".
    if (!x &&
        (country_selected(kEngland) || country_selected(kScotland) ||
         country_selected(kNorthernIreland)))
        if (const unsigned r = broken(rule(29039))) return r;
    // 29091: every ACTn a listed ACT code, and the value is not "X".
    if (!x && all_acts_listed())
        if (const unsigned r = broken(rule(29091))) return r;
    return 0;
}

unsigned rule_grade() {
    const int f = GRADE;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    const bool xx = v == "XX";
    // 29040: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29040))) return r;
    // 29041: some ACTn is "2A", TERMS is not "3", and the value is "XX".
    if (xx && fact(kSomeActIs2A) && !fact(kTermsIs3))
        if (const unsigned r = broken(rule(29041))) return r;
    // 29084: every ACTn a listed ACT code, and the value is not "XX".
    if (!xx && all_acts_listed())
        if (const unsigned r = broken(rule(29084))) return r;
    return 0;
}

unsigned rule_smph() {
    const int f = SMPH;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    const bool x = v == "X";
    // 29042: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29042))) return r;
    const bool terms_3 = fact(kTermsIs3);
    // 29085: TERMS is not "3" and the value is "X".
    if (!terms_3 && x)
        if (const unsigned r = broken(rule(29085))) return r;
    // 29092: TERMS is "3" and the value is not "X".
    if (terms_3 && !x)
        if (const unsigned r = broken(rule(29092))) return r;
    return 0;
}

unsigned rule_sobs() {
    const int f = SOBS;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29043: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29043))) return r;
    // 29086: TERMS is not "3" and the value is "XX".
    if (v == "XX" && !fact(kTermsIs3))
        if (const unsigned r = broken(rule(29086))) return r;
    return 0;
}

unsigned rule_pscag() {
    const int f = PSCAG;
    run.current_severity = 0;
    const bool blank_x = value_is(f, "XXXXX");
    // The value read as nnn.n (is_decimal_in_range's reading): "100.0" is the
    // one value that reads as 1000 tenths.
    const int32_t tenths = field_tenths(f);
    const bool full = tenths == 1000;
    const bool sobs_01 = fact(kSobsIs01);
    // 29044: not nnn.n from 000.0 to 100.0, and not "XXXXX".
    if (!(tenths >= 0 && tenths <= 1000) && !blank_x)
        if (const unsigned r = broken(rule(29044))) return r;
    // 29045: SOBS is "01", and SSOBS is not "01" or the value is not "100.0".
    if (sobs_01 && (!full || !value_is(SSOBS, "01")))
        if (const unsigned r = broken(rule(29045))) return r;
    // 29046: SOBS is not "01" and the value is "100.0".
    if (!sobs_01 && full)
        if (const unsigned r = broken(rule(29046))) return r;
    // 29087: TERMS is not "3" and the value is "XXXXX".
    if (blank_x && !fact(kTermsIs3))
        if (const unsigned r = broken(rule(29087))) return r;
    return 0;
}

unsigned rule_ssobs() {
    const int f = SSOBS;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29047: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29047))) return r;
    // 29048: SOBS is "01" and the value is not "01".
    if (fact(kSobsIs01) && v != "01")
        if (const unsigned r = broken(rule(29048))) return r;
    // 29088: TERMS is not "3" and the value is "XX".
    if (v == "XX" && !fact(kTermsIs3))
        if (const unsigned r = broken(rule(29088))) return r;
    return 0;
}

}  // namespace contract
