// The contract record, as its rule functions and tests see it: the fields by
// name, the rule functions, and the small tests that several rule functions
// share (exact comparison with a literal, text order, digits, unsigned number
// comparison, the ACT code tests and the line facts).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/checks.h"
#include "engine/field_access.h"
#include "records/common/staff_id.h"

namespace contract {

// The fields, by their 0-based index (field number less one), in field
// order.  A rule function names its own field by its index: the driver runs a
// field's rule function with that field current, and a constant index lets
// the getters skip their range test.
enum Field : int {
    RECID, INSTID, CAMPID, STAFFID, CONTID, TERMS, MOEMP, ACEMPFUN, CONFTE, TCHWLH,
    GRADE, SMPH, SOBS, PSCAG, SSOBS, SPOINT, SALREF, NHSCON, NHSCONGR, HSPEC,
    HEIJOINT, STARTCON, ENDCON, ACT1, CCENTRE1, CCPROP1, ACT2, CCENTRE2, CCPROP2, ACT3,
    CCENTRE3, CCPROP3
};

// The value equals the literal exactly (same length, case significant).
inline bool value_is(int field, std::string_view literal) {
    return field_value_view(field) == literal;
}

// The view equals the literal (of at most eight characters): the same
// length, and the view's first bytes, read as one word, equal the literal's.
// A field's view has at least eight readable bytes behind its start (the line
// buffer's zero tail), so the word may be read.  Inlined where the literal is
// a constant, the literal's word and mask fold into constants.
template <size_t N>
[[gnu::always_inline]] inline bool view_is(std::string_view v, const char (&literal)[N]) {
    static_assert(N >= 2 && N <= 9, "a literal of one to eight characters");
    uint64_t w = 0;
    for (size_t i = 0; i + 1 < N; ++i) w |= uint64_t{static_cast<unsigned char>(literal[i])} << (8 * i);
    return v.size() == N - 1 && (word_at(v.data()) & kPackMask[N - 1]) == w;
}

// A one-character text holding "0" to "9" (an empty text is no digit).
inline bool is_digit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }

// Text order: byte by byte as unsigned values, a text that ends first is the
// smaller.  std::string_view compares chars through char_traits<char>, which
// orders them as unsigned char.
inline bool text_before(std::string_view text, std::string_view literal) { return text < literal; }
inline bool text_after(std::string_view text, std::string_view literal) { return text > literal; }

// The field's number as an unsigned 32-bit value: a negative number counts as
// greater than any constant.
inline uint32_t unsigned_number(int field) { return static_cast<uint32_t>(field_number(field)); }

// One of the listed ACT codes: 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, 9, XX.
constexpr bool is_listed_act_code(std::string_view v) {
    if (v.size() == 1) return v[0] == '1' || (v[0] >= '5' && v[0] <= '9');
    if (v.size() != 2) return false;
    switch (v[0]) {
        case '2': return v[1] == 'B';
        case '3': return v[1] >= 'A' && v[1] <= 'C';
        case '4': return v[1] == 'A' || v[1] == 'B';
        case 'X': return v[1] == 'X';
        default: return false;
    }
}

// Tests of other fields that several rule functions ask, worked out once per
// line on first use (work_out_line_facts in line_facts.cpp).  Each is the
// plain test named in its comment, on the field's value.
struct LineFacts {
    uint32_t epoch = 0;         // the line they belong to
    bool terms_3 = false;       // TERMS is "3"
    bool recid_71040 = false;   // RECID is "71040"
    bool recid_71140 = false;   // RECID is "71140"
    bool recid_71940 = false;   // RECID is "71940"
    bool any_2a = false;        // ACT1, ACT2 or ACT3 is "2A"
    // ACT1, ACT2 and ACT3 each hold a listed ACT code: asked only by a few
    // rules and only for some values, so worked out on first use in a line
    // (all_acts_listed), for the line of listed_epoch.
    bool all_listed = false;
    uint32_t listed_epoch = 0;
    // ACTn and CCENTREn are "XX", at index n - 1 for groups 2 and 3 (group 1
    // has no rule that asks, and its entries stay false).
    bool act_xx[3] = {};
    bool centre_xx[3] = {};
    bool sobs_01 = false;       // SOBS is "01"
    bool startcon_open = false; // STARTCON is "99991231"
    bool endcon_open = false;   // ENDCON is "99991231"
};
inline LineFacts line_facts_store;

void work_out_line_facts(LineFacts& facts);

inline const LineFacts& line_facts() {
    LineFacts& f = line_facts_store;
    if (f.epoch != field_cache::line_epoch) work_out_line_facts(f);
    return f;
}

// TERMS is "3": a contract of the third kind, which most rules exempt.
inline bool terms_is_3() { return line_facts().terms_3; }

// ACT1, ACT2 or ACT3 is "2A".
inline bool any_act_is_2a() { return line_facts().any_2a; }

// ACT1, ACT2 and ACT3 each hold a listed ACT code.
void work_out_all_listed(LineFacts& facts);
inline bool all_acts_listed() {
    LineFacts& f = line_facts_store;
    if (f.listed_epoch != field_cache::line_epoch) work_out_all_listed(f);
    return f.all_listed;
}

// Qualifying 2A: for some n, ACTn is "2A" and CCENTREn is "01" to "09" or "29".
inline bool qualifying_2a() {
    if (!any_act_is_2a()) return false;  // no ACTn is "2A": none qualifies
    constexpr int acts[3] = {ACT1, ACT2, ACT3};
    constexpr int centres[3] = {CCENTRE1, CCENTRE2, CCENTRE3};
    for (int n = 0; n < 3; ++n) {
        if (value_is(acts[n], "2A") &&
            (is_numeric_in_range(centres[n], 1, 9) || value_is(centres[n], "29")))
            return true;
    }
    return false;
}

// The rule functions, one per field.
unsigned rule_recid();
unsigned rule_instid();
unsigned rule_campid();
unsigned rule_staffid();
unsigned rule_contid();
unsigned rule_terms();
unsigned rule_moemp();
unsigned rule_acempfun();
unsigned rule_confte();
unsigned rule_tchwlh();
unsigned rule_grade();
unsigned rule_smph();
unsigned rule_sobs();
unsigned rule_pscag();
unsigned rule_ssobs();
unsigned rule_spoint();
unsigned rule_salref();
unsigned rule_nhscon();
unsigned rule_nhscongr();
unsigned rule_hspec();
unsigned rule_heijoint();
unsigned rule_startcon();
unsigned rule_endcon();
unsigned rule_act1();
unsigned rule_ccentre1();
unsigned rule_ccprop1();
unsigned rule_act2();
unsigned rule_ccentre2();
unsigned rule_ccprop2();
unsigned rule_act3();
unsigned rule_ccentre3();
unsigned rule_ccprop3();

}  // namespace contract
