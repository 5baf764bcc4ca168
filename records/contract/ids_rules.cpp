// Contract rule functions of the identifying fields: RECID, INSTID, CAMPID,
// STAFFID and CONTID.
#include "contract.h"

namespace contract {

unsigned rule_recid() {
    const int f = RECID;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // The value's tests against "71940" and "71140" are line facts.
    const LineFacts& line = line_facts();
    const bool r71940 = line.recid_71940;
    // 29016: not a valid entry.
    if (!is_valid_entry_value(f, v) && !rule_ignored(29016))
        return report_rule(29016, 99, "This field must contain a valid code.");
    // 29017: "71940" and England not selected.
    if (r71940 && !country_selected(kEngland) && !rule_ignored(29017))
        return report_rule(29017, 99,
                           "This field can only contain 71940 if institution is English.");
    // 29018: TERMS is "3" and the value is not "71140".
    if (line.terms_3 && !line.recid_71140 && !rule_ignored(29018))
        return report_rule(29018, 99, "If TERMS=3 then this field must be 71140.");
    // 29094: "71940".
    if (r71940 && !rule_ignored(29094))
        return report_rule(29094, 99, "This field must not contain 71940");
    return 0;
}

unsigned rule_instid() {
    const int f = INSTID;
    run.current_severity = 0;
    // 29019: not a valid entry.
    if (!is_valid_entry(f) && !rule_ignored(29019))
        return report_rule(29019, 99,
                           "The field must contain a valid current VARN HE institution "
                           "identifier (see Appendix 1).");
    return 0;
}

unsigned rule_campid() {
    const int f = CAMPID;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // 29020: empty.
    if (v.empty() && !rule_ignored(29020))
        return report_rule(29020, 99, "This field must be completed.");
    // One character A-Z or 1-9 (the common case): printable, and character 1
    // is the value itself, so 29412 holds.
    if (v.size() == 1 && ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= '1' && v[0] <= '9'))) return 0;
    // 29412: not one printable character, or character 1 neither A-Z nor 1-9.
    const std::string_view c = field_part_view(f, 0, 1);
    const bool letter = !text_before(c, "A") && !text_after(c, "Z");
    const bool digit = !text_before(c, "1") && !text_after(c, "9");
    if ((!is_printable_length(f, 1, 1) || (!letter && !digit)) && !rule_ignored(29412))
        return report_rule(29412, 99, "This field must contain a valid character A-Z, 1-9.");
    return 0;
}

unsigned rule_staffid() {
    // 29021, 29022, 29023, 29024, 29025: the shared STAFFID tests.
    static constexpr StaffIdRules rules{29021, 29022, 29023, 29024, 29025,
                                        "This field must not contain all zeros."};
    return staff_id_rules(rules);
}

unsigned rule_contid() {
    const int f = CONTID;
    run.current_severity = 0;
    // 29026: not 1 to 20 characters, all in 32 to 127.
    if (!is_printable_length(f, 1, 20) && !rule_ignored(29026))
        return report_rule(29026, 99, "This field must contain a valid code.");
    // 29096: RECID is "71940" and the value is not "1".
    if (line_facts().recid_71940 && field_value_view(f) != "1" && !rule_ignored(29096))
        return report_rule(29096, 99, "If RECID=71940 then this field must be 1.");
    return 0;
}

}  // namespace contract
