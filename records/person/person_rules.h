// The rule functions of the person record, one per field.  The engine runs
// each for its own field (run.current_field_index is that field's index), so
// a rule function names its field by its constant in person_fields.h.
#pragma once

unsigned rule_recid();
unsigned rule_instid();
unsigned rule_staffid();
unsigned rule_birthdte();
unsigned rule_gender();
unsigned rule_nation();
unsigned rule_ethnic();
unsigned rule_natid1();
unsigned rule_natid2();
unsigned rule_disabled();
unsigned rule_datefhei();
unsigned rule_prevemp();
unsigned rule_prevhei();
unsigned rule_hqheld();
unsigned rule_accdis1();
unsigned rule_accdis2();
unsigned rule_regbody();
unsigned rule_ablwelsh();
unsigned rule_dateleft();
unsigned rule_ledest();
unsigned rule_resact();
unsigned rule_uoa();
unsigned rule_totsal();
