// Contract rule functions of the contract dates STARTCON and ENDCON
// (YYYYMMDD, or 99991231 for an open date).
#include "contract.h"

namespace contract {

namespace {

// The field's valid date as the number yyyymmdd, which orders dates as their
// day numbers do; the special date 99/99/9999 counts as 31/12/9999, and a
// value that is no valid date gives -1, before every date.
int32_t date_key(int f) {
    Date d;
    if (field_date(f, &d) != 1) return -1;
    if (d.month == 99) return 99991231;  // only the special date has month 99
    return static_cast<int32_t>(d.year * 10000 + d.month * 100 + d.day);
}

// The two date tests the rules ask of a field: its date_key, and
// field_is_date8.
struct DateTests {
    int32_t key;
    bool date8;
};

// Eight digits (the common case) are the compact form and no other, so
// field_date reads them as yyyymmdd and field_is_date8 holds exactly when
// that date is valid; the key is then the eight digits' number, or 99991231
// for the special date (month 99).  An invalid date gives -1 and no
// eight-digit date.  Any other value: the plain tests.
[[gnu::always_inline]] inline DateTests date_tests(int f) {
    const std::string_view v = field_value_view(f);
    if (v.size() == 8 && is_eight_digits(word_at(v.data()))) {
        const CompactDate d = compact_date(word_at(v.data()));
        if (!date_is_valid(d.year, d.month, d.day)) return {-1, false};
        if (d.month == 99) return {99991231, true};
        return {static_cast<int32_t>(d.year * 10000 + d.month * 100 + d.day), true};
    }
    return {date_key(f), field_is_date8(f) != 0};
}

// The field's date is 31/12/9999 in any accepted form (the special date
// 99/99/9999 counts as that day; an invalid date equals no date).
bool date_is_open(int32_t key) { return key == 99991231; }

// The field's date lies after 31/07/2006 (an invalid date lies before every date).
bool date_after_census(int32_t key) { return key > 20060731; }

}  // namespace

unsigned rule_startcon() {
    const int f = STARTCON;
    run.current_severity = 0;
    const DateTests date = date_tests(f);
    const int32_t key = date.key;
    const bool open = date_is_open(key);
    // 29060: not an eight-digit date, and not 31/12/9999.
    if (!date.date8 && !open)
        if (const unsigned r = broken(rule(29060))) return r;
    // 29061: not 31/12/9999, and after 31/07/2006.
    if (!open && date_after_census(key))
        if (const unsigned r = broken(rule(29061))) return r;
    const LineFacts& line = line_facts();
    // 29097: RECID is "71940" and the value is not "99991231".
    if (line.recid_71940 && !line.startcon_open)
        if (const unsigned r = broken(rule(29097))) return r;
    // 29101: RECID is "71040" and the value is "99991231".
    if (line.recid_71040 && line.startcon_open)
        if (const unsigned r = broken(rule(29101))) return r;
    return 0;
}

unsigned rule_endcon() {
    const int f = ENDCON;
    run.current_severity = 0;
    const DateTests date = date_tests(f);
    const int32_t key = date.key;
    const bool open = date_is_open(key);
    // 29062: not an eight-digit date, and not 31/12/9999.
    if (!date.date8 && !open)
        if (const unsigned r = broken(rule(29062))) return r;
    // 29063: not 31/12/9999, and after 31/07/2006.
    if (!open && date_after_census(key))
        if (const unsigned r = broken(rule(29063))) return r;
    const LineFacts& line = line_facts();
    // 29089: neither date "99991231", TERMS is not "3", and ENDCON before STARTCON.
    if (!line.endcon_open && !line.startcon_open && !line.terms_3 &&
        unsigned_number(f) < unsigned_number(STARTCON))
        if (const unsigned r = broken(rule(29089))) return r;
    // 29098: RECID is "71940" and the value is not "99991231".
    if (line.recid_71940 && !line.endcon_open)
        if (const unsigned r = broken(rule(29098))) return r;
    return 0;
}

}  // namespace contract
