// Placeholder rule functions: report nothing.
#include "person_rules.h"

// Answers 0, the result for no broken rule, for each of the 23 person fields, without reading the
// line or setting run.current_severity. These functions live in the global namespace, so
// rule_birthdte here is a different function from person::rule_birthdte, which tests the date.
unsigned rule_recid() { return 0; }
unsigned rule_instid() { return 0; }
unsigned rule_staffid() { return 0; }
unsigned rule_birthdte() { return 0; }
unsigned rule_gender() { return 0; }
unsigned rule_nation() { return 0; }
unsigned rule_ethnic() { return 0; }
unsigned rule_natid1() { return 0; }
unsigned rule_natid2() { return 0; }
unsigned rule_disabled() { return 0; }
unsigned rule_datefhei() { return 0; }
unsigned rule_prevemp() { return 0; }
unsigned rule_prevhei() { return 0; }
unsigned rule_hqheld() { return 0; }
unsigned rule_accdis1() { return 0; }
unsigned rule_accdis2() { return 0; }
unsigned rule_regbody() { return 0; }
unsigned rule_ablwelsh() { return 0; }
unsigned rule_dateleft() { return 0; }
unsigned rule_ledest() { return 0; }
unsigned rule_resact() { return 0; }
unsigned rule_uoa() { return 0; }
unsigned rule_totsal() { return 0; }
