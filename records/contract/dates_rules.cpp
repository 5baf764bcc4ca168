// Contract rule functions of the contract dates STARTCON and ENDCON
// (YYYYMMDD, or 99991231 for an open date).  A field's date equals or
// follows a reference date as its date key does (field_date_key): the
// special date 99/99/9999 counts as 31/12/9999, and a value that is no valid
// date equals no date and lies before every one.
#include "contract.h"

namespace contract {

namespace {

constexpr int32_t kCensusDay = date_key(2006, 7, 31);

}  // namespace

unsigned rule_startcon() {
    const int f = STARTCON;
    run.current_severity = 0;
    const int32_t date = field_date_key(f);
    const bool open = date == kOpenDateKey;
    // 29060: not an eight-digit date, and not 31/12/9999.
    if (!field_is_date8(f) && !open)
        if (const unsigned r = broken(rule(29060))) return r;
    // 29061: not 31/12/9999, and after 31/07/2006.
    if (!open && date > kCensusDay)
        if (const unsigned r = broken(rule(29061))) return r;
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
    const int32_t date = field_date_key(f);
    const bool open = date == kOpenDateKey;
    // 29062: not an eight-digit date, and not 31/12/9999.
    if (!field_is_date8(f) && !open)
        if (const unsigned r = broken(rule(29062))) return r;
    // 29063: not 31/12/9999, and after 31/07/2006.
    if (!open && date > kCensusDay)
        if (const unsigned r = broken(rule(29063))) return r;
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
