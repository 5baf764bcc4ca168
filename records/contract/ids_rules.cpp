// Contract rule functions of the identifying fields: RECID, INSTID, CAMPID,
// STAFFID and CONTID.
#include "contract.h"

namespace contract {

unsigned rule_recid() {
    const int f = RECID;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // The value's tests against "71940" and "71140" are line facts.
    // 29016: not a valid entry.
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rule(29016))) return r;
    // 29017: "71940" and England not selected.
    if (fact(kRecidIs71940) && !country_selected(kEngland))
        if (const unsigned r = broken(rule(29017))) return r;
    // 29018: TERMS is "3" and the value is not "71140".
    if (fact(kTermsIs3) && !fact(kRecidIs71140))
        if (const unsigned r = broken(rule(29018))) return r;
    // 29094: "71940".
    if (fact(kRecidIs71940))
        if (const unsigned r = broken(rule(29094))) return r;
    return 0;
}

unsigned rule_instid() {
    const int f = INSTID;
    run.current_severity = 0;
    // 29019: not a valid entry.
    if (!is_valid_entry(f))
        if (const unsigned r = broken(rule(29019))) return r;
    return 0;
}

unsigned rule_campid() {
    const int f = CAMPID;
    run.current_severity = 0;
    // 29020: empty.
    if (is_empty(f))
        if (const unsigned r = broken(rule(29020))) return r;
    // 29412: not one printable character, or character 1 neither A-Z nor 1-9
    // in text order.
    const std::string_view c = field_part_view(f, 0, 1);
    const bool letter = !text_before(c, "A") && !text_after(c, "Z");
    const bool digit = !text_before(c, "1") && !text_after(c, "9");
    if (!is_printable_length(f, 1, 1) || (!letter && !digit))
        if (const unsigned r = broken(rule(29412))) return r;
    return 0;
}

unsigned rule_staffid() {
    // 29021, 29022, 29023, 29024, 29025: the shared STAFFID tests.
    return staff_id_rules({rule(29021), rule(29022), rule(29023), rule(29024), rule(29025)});
}

unsigned rule_contid() {
    const int f = CONTID;
    run.current_severity = 0;
    // 29026: not 1 to 20 characters, all in 32 to 127.
    if (!is_printable_length(f, 1, 20))
        if (const unsigned r = broken(rule(29026))) return r;
    // 29096: RECID is "71940" and the value is not "1".
    if (fact(kRecidIs71940) && !value_is(f, "1"))
        if (const unsigned r = broken(rule(29096))) return r;
    return 0;
}

}  // namespace contract
