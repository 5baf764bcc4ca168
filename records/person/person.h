// The person record, as its rule functions and tests see it: the fields by
// name, the rule table and the rule functions.
#pragma once

#include <iterator>

#include "engine/checks/checks.h"
#include "engine/input/field_access.h"
#include "records/common/staff_id.h"
#include "records/common/texts.h"

namespace person {

// The fields, by their 0-based index (field number less one), in field
// order.  A rule function names its own field by its index: the driver runs a
// field's rule function with that field current, and a constant index lets
// the getters skip their range test.
enum Field : int {
    RECID, INSTID, STAFFID, BIRTHDTE, GENDER, NATION, ETHNIC, NATID1, NATID2, DISABLED,
    DATEFHEI, PREVEMP, PREVHEI, HQHELD, ACCDIS1, ACCDIS2, REGBODY, ABLWELSH, DATELEFT, LEDEST,
    RESACT, UOA, TOTSAL
};

// ORDER RULES: the person record's rule table, one row per rule: the field
// whose rule function reports it, the rule number, the severity and the
// English text a break reports.  Rows are grouped by field in the order of
// the rules summary (not the order the rule functions test them in); the
// short texts (data/errors_71030.txt) and long messages (data/71030rl.csv)
// list the rules in the same order.  A rule function reports rule n through
// its row, broken(rule(n)).
inline constexpr RuleEntry kRuleTable[] = {
    // field, rule number, severity, English text
    rule_row(RECID, 29002, 99, "This field must contain 71030."),
    rule_row(INSTID, 29003, 99, "The field must contain a valid current VARN HE institution identifier (see "
             "Appendix 1)."),
    rule_row(STAFFID, 29004, 99, "Characters 1 and 2 of this field must be numeric or XX."),
    rule_row(STAFFID, 29007, 99, "Character 13 of this field must pass the checksum test given in the coding "
             "manual."),
    rule_row(STAFFID, 29006, 99, "Characters 7 to 12 of this field must be numeric."),
    rule_row(STAFFID, 29008, 99, "This field must not contain all zeroes."),
    rule_row(STAFFID, 29005, 99, "Characters 3 to 6 of this field must be ((a current or historic VARN HE "
             "institution identifier plus 1000) or (if characters 3 and 4 are 00 then 5 and 6 must "
             "be numeric))."),
    rule_row(BIRTHDTE, 29009, 99, "This field must contain a date in the format YYYYMMDD, or be 99991231 or "
             "19010101."),
    rule_row(BIRTHDTE, 29010, 99, "If BIRTHDTE<>99991231 or <>19010101 then BIRTHDTE must be "
             "before 19900801."),
    rule_row(BIRTHDTE, 29011, 99, "If BIRTHDTE<>99991231 or <>19010101 then BIRTHDTE must be "
             "after 19150731."),
    rule_row(GENDER, 29012, 99, "This field must contain a valid code."),
    rule_row(NATION, 29013, 99, "This field must contain a valid code (see Appendix 2) with the exception of "
             "5826, 6826, 7826 and 8826."),
    rule_row(ETHNIC, 29015, 99, "If this institution is English, Welsh or Northern Irish then this field must "
             "not be 13."),
    rule_row(ETHNIC, 28967, 99, "If this institution is English, Welsh or Scottish then this field must not "
             "be 14."),
    rule_row(ETHNIC, 29014, 99, "This field must contain a valid code."),
    rule_row(NATID1, 28969, 99, "If this institution is Welsh then this field must not be X."),
    rule_row(NATID1, 28970, 99, "If NATID2=B,E,I,O,S or W then this field must not be X,R or U."),
    rule_row(NATID1, 28971, 99, "If this institution is English, Scottish or Northern Irish then this field "
             "must be X."),
    rule_row(NATID1, 28968, 99, "This field must contain a valid code."),
    rule_row(NATID2, 28972, 99, "This field must contain a valid code."),
    rule_row(NATID2, 28973, 99, "If this institution is English, Scottish or Northern Irish then this field "
             "must be X."),
    rule_row(NATID2, 28974, 99, "If NATID1=X, R or U then this field must be X."),
    rule_row(DISABLED, 28975, 99, "This field must contain a valid code."),
    rule_row(DATEFHEI, 28977, 99, "If this field<>99991231 then the date in this field must be before or "
             "equal to 31st July of the reporting period."),
    rule_row(DATEFHEI, 28976, 99, "This field must contain a date in the format YYYYMMDD, or be 99991231."),
    rule_row(DATEFHEI, 28978, 99, "If this field<>99991231 (and BIRTHDTE<>99991231) then the date in this "
             "field must be after the date returned in BIRTHDTE."),
    rule_row(PREVEMP, 28979, 99, "This field must contain a valid code."),
    rule_row(PREVEMP, 29000, 99, "If PREVHEI<>XXXX then this field must be 01 or 21."),
    rule_row(PREVHEI, 28980, 99, "This field must contain a valid code or XXXX or 4001 (see Appendix 3)"),
    rule_row(PREVHEI, 29001, 99, "If PREVEMP = 02-15, 99 or XX then this field must be XXXX."),
    rule_row(HQHELD, 28981, 99, "This field must contain a valid code."),
    rule_row(ACCDIS1, 28982, 99, "This field must contain a valid SUBJ code or XXXX."),
    rule_row(ACCDIS1, 28983, 99, "If HQHELD is 31,32,97,98,99 or XX then this field must be XXXX."),
    rule_row(ACCDIS2, 28984, 99, "This field must contain a valid SUBJ code or XXXX."),
    rule_row(ACCDIS2, 28985, 99, "If ACCDIS1=XXXX then this field must be XXXX."),
    rule_row(ACCDIS2, 28986, 99, "If HQHELD is 31,32,97,98,99 or XX then this field must be XXXX."),
    rule_row(REGBODY, 28987, 99, "This field must contain a valid code."),
    rule_row(ABLWELSH, 28988, 99, "This field must contain a valid code."),
    rule_row(ABLWELSH, 28989, 99, "If this institution is English, Scottish or Nothern Irish then this field "
             "must be X."),
    rule_row(DATELEFT, 28990, 99, "This field must contain a date in the format YYYYMMDD."),
    rule_row(DATELEFT, 28993, 99, "If this field <> 99991231 (and DATEFHEI<>99991231) then the date in this "
             "field must be equal to or after the date returned in DATEFHEI."),
    rule_row(DATELEFT, 28991, 99, "This field must contain a valid date between 20040731 and 20060731 "
             "(inclusive) or 99991231"),
    rule_row(DATELEFT, 28992, 99, "If LEDEST=01-15, 21,22,31 or 99 then this field must not be 99991231."),
    rule_row(LEDEST, 28994, 98, "This field must contain a valid code."),
    rule_row(RESACT, 28995, 98, "This field must contain a valid code."),
    rule_row(UOA, 28996, 99, "This field must contain a valid code."),
    rule_row(UOA, 28997, 99, "If RESACT=1 or 2 then this field must not be XXX."),
    rule_row(TOTSAL, 28999, 99, "This field must contain 9999999."),
};
static_assert(std::size(kRuleTable) == 48);

// The row of rule `number`; a number without a row does not compile.
consteval const RuleEntry& rule(int number) { return row_of(kRuleTable, number); }

// The rule functions, one per field.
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

}  // namespace person
