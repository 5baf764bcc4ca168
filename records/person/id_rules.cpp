// Person rules of the identifying fields: RECID, INSTID and STAFFID.
#include "person.h"

namespace person {

unsigned rule_recid() {
    run.current_severity = 0;
    // 29002: the value is not "71030".
    if (!value_is(RECID, "71030"))
        if (const unsigned r = broken(rule(29002))) return r;
    return 0;
}

unsigned rule_instid() {
    run.current_severity = 0;
    // 29003: the value is not one of INSTID's valid entries.
    if (!is_valid_entry(INSTID))
        if (const unsigned r = broken(rule(29003))) return r;
    return 0;
}

// 29004, 29005, 29006, 29007, 29008 in that order: the shared STAFFID tests.
unsigned rule_staffid() {
    return staff_id_rules({rule(29004), rule(29005), rule(29006), rule(29007), rule(29008)});
}

}  // namespace person
