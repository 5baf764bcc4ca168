// Contract rule functions of the terms of employment: TERMS, MOEMP, ACEMPFUN,
// CONFTE, TCHWLH, GRADE, SMPH, SOBS, PSCAG and SSOBS.
#include "contract.h"

namespace contract {

namespace {

constexpr char kValidCode[] = "This field must contain a valid code.";

}  // namespace

unsigned rule_terms() {
    const int f = TERMS;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29027: not a valid entry.
    if (!is_valid_entry_value(f, v) && !rule_ignored(29027)) return report_rule(29027, 99, kValidCode);
    // 29028: RECID is "71140" and the value is not "3".
    if (line_facts().recid_71140 && v != "3" && !rule_ignored(29028))
        return report_rule(29028, 99, "If RECID=71140 then this field must be 3.");
    return 0;
}

unsigned rule_moemp() {
    const int f = MOEMP;
    run.current_severity = 0;
    // 29029: not a valid entry.
    if (!is_valid_entry(f) && !rule_ignored(29029)) return report_rule(29029, 99, kValidCode);
    // 29030: TERMS is "3" and the value is not 3, 4 or 5.
    if (terms_is_3() && !is_numeric_in_range(f, 3, 5) && !rule_ignored(29030))
        return report_rule(29030, 99, "If TERMS=3 then this field must be 3,4 or 5.");
    return 0;
}

unsigned rule_acempfun() {
    const int f = ACEMPFUN;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    const bool x = v == "X";
    // 29031: not a valid entry.
    if (!is_valid_entry_value(f, v) && !rule_ignored(29031)) return report_rule(29031, 99, kValidCode);
    const LineFacts& line = line_facts();
    // 29032: some ACTn is "2A", TERMS is not "3", and the value is "X".
    if (x && line.any_2a && !line.terms_3 && !rule_ignored(29032))
        return report_rule(29032, 99,
                           "If ((ACT1 or ACT2 or ACT3 =2A) and TERMS<>3) for this contract "
                           "then this field must not be X.");
    // 29090: every ACTn a listed ACT code, and the value is not "X".
    if (!x && all_acts_listed() && !rule_ignored(29090))
        return report_rule(29090, 99,
                           "If (ACT1 and ACT2 and ACT3 = 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, "
                           "9 or XX) for this contract then this field must be X");
    return 0;
}

unsigned rule_confte() {
    const int f = CONFTE;
    run.current_severity = 0;
    const bool open_ended = line_facts().endcon_open;
    // The value read as nnn.n (is_decimal_in_range's reading): "000.0" is the
    // one value that reads as 0 tenths.
    const int32_t tenths = field_tenths(f);
    const bool zero = tenths == 0;
    // ENDCON's number, asked once for the three rules below.
    const uint32_t endcon = unsigned_number(ENDCON);
    // 29033: not nnn.n from 000.0 to 100.0.
    if (!(tenths >= 0 && tenths <= 1000) && !rule_ignored(29033))
        return report_rule(29033, 99, kValidCode);
    // 29034: ENDCON after 20050731 (and not "99991231"), and the value is "000.0".
    if (endcon > 20050731 && !open_ended && zero && !rule_ignored(29034))
        return report_rule(29034, 99,
                           "If ENDCON>20050731 for this contract then this field must not be "
                           "000.0");
    // 29035: ENDCON is "99991231" and the value is "000.0".
    if (open_ended && zero && !rule_ignored(29035))
        return report_rule(29035, 99,
                           "If ENDCON=99991231 for this contract then this field must not be "
                           "000.0");
    // 29036: ENDCON at most 20050731, and the value is not "000.0".
    if (endcon <= 20050731 && !zero && !rule_ignored(29036))
        return report_rule(29036, 99,
                           "If ENDCON<=20050731 for this contract then this field must be 000.0");
    return 0;
}

unsigned rule_tchwlh() {
    const int f = TCHWLH;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    const bool x = v == "X";
    // 29037: not a valid entry.
    if (!is_valid_entry_value(f, v) && !rule_ignored(29037)) return report_rule(29037, 99, kValidCode);
    const LineFacts& line = line_facts();
    // 29038: some ACTn is "2A", TERMS is not "3", Wales selected, and the value is "X".
    if (x && line.any_2a && !line.terms_3 && country_selected(kWales) && !rule_ignored(29038))
        return report_rule(29038, 99,
                           "If ((ACT1 or ACT2 or ACT3 =2A) and TERMS<>3) for this contract  and "
                           "the institution is Welsh then this field must not be X.");
    // 29039: England, Scotland or Northern Ireland selected, and the value is not "X".
    if (!x &&
        (country_selected(kEngland) || country_selected(kScotland) ||
         country_selected(kNorthernIreland)) &&
        !rule_ignored(29039))
        return report_rule(29039, 99,
                           "If this institution is English, Scottish or Northern Irish then "
                           "this field must be X.");
    // 29091: every ACTn a listed ACT code, and the value is not "X".
    if (!x && all_acts_listed() && !rule_ignored(29091))
        return report_rule(29091, 99,
                           "If (ACT1 and ACT2 and ACT3 = 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, "
                           "9 or XX) for this contract then this field must be X");
    return 0;
}

unsigned rule_grade() {
    const int f = GRADE;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    const bool xx = v == "XX";
    // 29040: not a valid entry.
    if (!is_valid_entry_value(f, v) && !rule_ignored(29040)) return report_rule(29040, 99, kValidCode);
    const LineFacts& line = line_facts();
    // 29041: some ACTn is "2A", TERMS is not "3", and the value is "XX".
    if (xx && line.any_2a && !line.terms_3 && !rule_ignored(29041))
        return report_rule(29041, 99,
                           "If ((ACT1 or ACT2 or ACT3 =2A) and TERMS<>3) for this contract "
                           "then this field must not be XX.");
    // 29084: every ACTn a listed ACT code, and the value is not "XX".
    if (!xx && all_acts_listed() && !rule_ignored(29084))
        return report_rule(29084, 99,
                           "If (ACT1 and ACT2 and ACT3 = 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, "
                           "9 or XX) for this contract then this field must be XX.");
    return 0;
}

unsigned rule_smph() {
    const int f = SMPH;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    const bool x = v == "X";
    // 29042: not a valid entry.
    if (!is_valid_entry_value(f, v) && !rule_ignored(29042)) return report_rule(29042, 99, kValidCode);
    const bool terms_3 = terms_is_3();
    // 29085: TERMS is not "3" and the value is "X".
    if (!terms_3 && x && !rule_ignored(29085))
        return report_rule(29085, 99, "If TERMS<>3 for this contract then this field must not be X.");
    // 29092: TERMS is "3" and the value is not "X".
    if (terms_3 && !x && !rule_ignored(29092))
        return report_rule(29092, 99, "If TERMS=3 for this contract then this field must be X");
    return 0;
}

unsigned rule_sobs() {
    const int f = SOBS;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29043: not a valid entry.
    if (!is_valid_entry_value(f, v) && !rule_ignored(29043)) return report_rule(29043, 99, kValidCode);
    // 29086: TERMS is not "3" and the value is "XX".
    if (v == "XX" && !terms_is_3() && !rule_ignored(29086))
        return report_rule(29086, 99,
                           "If TERMS<>3 for this contract then this field must not be XX.");
    return 0;
}

unsigned rule_pscag() {
    const int f = PSCAG;
    run.current_severity = 0;
    const bool blank_x = view_is(field_value_view(f), "XXXXX");
    // The value read as nnn.n (is_decimal_in_range's reading): "100.0" is the
    // one value that reads as 1000 tenths.
    const int32_t tenths = field_tenths(f);
    const bool full = tenths == 1000;
    const LineFacts& line = line_facts();
    const bool sobs_01 = line.sobs_01;
    // 29044: not nnn.n from 000.0 to 100.0, and not "XXXXX".
    if (!(tenths >= 0 && tenths <= 1000) && !blank_x && !rule_ignored(29044))
        return report_rule(29044, 99,
                           "'This field must be a 5 character code with one decimal place in "
                           "the format nnn.n in the range 000.0 to 100.0");
    // 29045: SOBS is "01", and SSOBS is not "01" or the value is not "100.0".
    if (sobs_01 && (!full || !view_is(field_value_view(SSOBS), "01")) && !rule_ignored(29045))
        return report_rule(29045, 99,
                           "If SOBS=01 then SSOBS must be 01 and this field must be 100.0.");
    // 29046: SOBS is not "01" and the value is "100.0".
    if (!sobs_01 && full && !rule_ignored(29046))
        return report_rule(29046, 99, "If SOBS <> 01 then this field must be <> 100.0");
    // 29087: TERMS is not "3" and the value is "XXXXX".
    if (blank_x && !line.terms_3 && !rule_ignored(29087))
        return report_rule(29087, 99,
                           "If TERMS<>3 for this contract then this field must not be XXXXX.");
    return 0;
}

unsigned rule_ssobs() {
    const int f = SSOBS;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29047: not a valid entry.
    if (!is_valid_entry_value(f, v) && !rule_ignored(29047)) return report_rule(29047, 99, kValidCode);
    const LineFacts& line = line_facts();
    // 29048: SOBS is "01" and the value is not "01".
    if (line.sobs_01 && v != "01" && !rule_ignored(29048))
        return report_rule(29048, 99, "If SOBS = 01 then this field must be 01");
    // 29088: TERMS is not "3" and the value is "XX".
    if (v == "XX" && !line.terms_3 && !rule_ignored(29088))
        return report_rule(29088, 99,
                           "If TERMS<>3 for this contract then this field must not be XX.");
    return 0;
}

}  // namespace contract
