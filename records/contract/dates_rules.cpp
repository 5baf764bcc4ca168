// Contract rule functions of the contract dates STARTCON and ENDCON
// (YYYYMMDD, or 99991231 for an open date).  A field's date equals or
// follows a reference date as its date key does (field_date_key): the
// special date 99/99/9999 counts as 31/12/9999, and a value that is no valid
// date equals no date and lies before every one.
#include "contract.h"

namespace contract {

namespace {

// The first two rules of STARTCON and ENDCON, on field f: `form` when the
// value is not an eight-digit date and the date is not 31/12/9999, then
// `after_census` when the date is not 31/12/9999 and lies after 31/07/2006.
unsigned date_rules(int f, const RuleEntry& form, const RuleEntry& after_census) {
    const int32_t date = field_date_key(f);
    const bool open = date == kOpenDateKey;
    if (!field_is_date8(f) && !open)
        if (const unsigned r = broken(form)) return r;
    if (!open && date > date_key(2006, 7, 31))
        if (const unsigned r = broken(after_census)) return r;
    return 0;
}

}  // namespace

unsigned rule_startcon() {
    run.current_severity = 0;
    // 29060: not an eight-digit date, and not 31/12/9999; 29061: not
    // 31/12/9999, and after 31/07/2006.
    if (const unsigned r = date_rules(STARTCON, rule(29060), rule(29061))) return r;
    // 29097: RECID is "71940" and the value is not "99991231".
    if (fact(kRecidIs71940) && !fact(kStartconIsOpen))
        if (const unsigned r = broken(rule(29097))) return r;
    // 29101: RECID is "71040" and the value is "99991231".
    if (fact(kRecidIs71040) && fact(kStartconIsOpen))
        if (const unsigned r = broken(rule(29101))) return r;
    return 0;
}

unsigned rule_endcon() {
    const int f = ENDCON;
    run.current_severity = 0;
    // 29062: not an eight-digit date, and not 31/12/9999; 29063: not
    // 31/12/9999, and after 31/07/2006.
    if (const unsigned r = date_rules(f, rule(29062), rule(29063))) return r;
    // 29089: neither date "99991231", TERMS is not "3", and ENDCON before STARTCON.
    if (!fact(kEndconIsOpen) && !fact(kStartconIsOpen) && !fact(kTermsIs3) &&
        unsigned_number(f) < unsigned_number(STARTCON))
        if (const unsigned r = broken(rule(29089))) return r;
    // 29098: RECID is "71940" and the value is not "99991231".
    if (fact(kRecidIs71940) && !fact(kEndconIsOpen))
        if (const unsigned r = broken(rule(29098))) return r;
    return 0;
}

}  // namespace contract
