// Person rules of the identifying fields: RECID, INSTID and STAFFID.
#include "person.h"

namespace person {

namespace {

// The person record's numbers for the five STAFFID tests shared with the
// contract record.
constexpr StaffIdRules kPersonStaffId = {
    29004,  // characters 1 and 2 numeric or XX
    29005,  // characters 3 to 6 an institution code, or 00 and two digits
    29006,  // characters 7 to 12 numeric
    29007,  // character 13 passes the check-digit test
    29008,  // not all zeroes
    "This field must not contain all zeroes.",
};

}  // namespace

unsigned rule_recid() {
    run.current_severity = 0;
    const int f = RECID;
    // 29002: the value is not "71030".
    if (field_value_view(f) != "71030" && !rule_ignored(29002))
        return report_rule(29002, 99, "This field must contain 71030.");
    return 0;
}

unsigned rule_instid() {
    run.current_severity = 0;
    const int f = INSTID;
    // 29003: the value is not one of INSTID's valid entries.
    if (!is_listed(f) && !rule_ignored(29003))
        return report_rule(29003, 99,
                           "The field must contain a valid current VARN HE institution identifier "
                           "(see Appendix 1).");
    return 0;
}

// 29004, 29005, 29006, 29007, 29008 in that order: the shared STAFFID tests.
unsigned rule_staffid() { return staff_id_rules(kPersonStaffId); }

}  // namespace person
