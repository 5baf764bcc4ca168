// The STAFFID rules that both records apply to their STAFFID field, and the
// institution code table (every current or historic institution identifier
// plus 1000) that one of them consults.
#pragma once

#include "engine/checks/checks.h"

// The rows of the five STAFFID rules in the record's rule table.
struct StaffIdRules {
    const RuleEntry& digits_1_2;   // characters 1 and 2 numeric or XX
    const RuleEntry& institution;  // characters 3 to 6 an institution code, or 00nn
    const RuleEntry& digits_7_12;  // characters 7 to 12 numeric
    const RuleEntry& check_digit;  // character 13 passes the check-digit test
    const RuleEntry& all_zeros;    // not "0000000000000"
};

// Tests the current field as a STAFFID in the order above and reports the
// first broken rule that is not ignored, or returns 0.
unsigned staff_id_rules(const StaffIdRules& rules);

// "1001" twice, 1002 to 1208 without 1005, 1093, 1130 and 1166, then "3001".
extern const CodeTable institution_code_table;
