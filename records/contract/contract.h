// The contract record, as its rule functions and tests see it: the fields by
// name, the rule table, the rule functions, and the tests of other fields
// that several rule functions share (the listed ACT codes, the line facts).
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/checks/checks.h"
#include "engine/input/field_access.h"
#include "records/common/staff_id.h"
#include "records/common/texts.h"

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

// ORDER RULES: the contract record's rule table, one row per rule: the field
// whose rule function reports it, the rule number, the severity and the
// English text a break reports.  Rows are grouped by field in the order of
// the rules summary (not the order the rule functions test them in); the
// short texts (data/errors_71040.txt) and long messages (data/71040rl.csv)
// list the rules in the same order.  A rule function reports rule n through
// its row, broken(rule(n)).
inline constexpr RuleEntry kRuleTable[] = {
    // field, rule number, severity, English text
    rule_row(RECID, 29094, 99, "This field must not contain 71940"),
    rule_row(RECID, 29016, 99, "This field must contain a valid code."),
    rule_row(RECID, 29017, 99, "This field can only contain 71940 if institution is English."),
    rule_row(RECID, 29018, 99, "If TERMS=3 then this field must be 71140."),
    rule_row(INSTID, 29019, 99, "The field must contain a valid current VARN HE institution identifier (see "
             "Appendix 1)."),
    rule_row(CAMPID, 29412, 99, "This field must contain a valid character A-Z, 1-9."),
    rule_row(CAMPID, 29020, 99, "This field must be completed."),
    rule_row(STAFFID, 29021, 99, "Characters 1 and 2 of this field must be numeric or XX."),
    rule_row(STAFFID, 29022, 99, "Characters 3 to 6 of this field must be ((a current or historic VARN HE "
             "institution identifier plus 1000) or (if characters 3 and 4 are 00 then 5 and 6 must "
             "be numeric))."),
    rule_row(STAFFID, 29023, 99, "Characters 7 to 12 of this field must be numeric."),
    rule_row(STAFFID, 29025, 99, "This field must not contain all zeros."),
    rule_row(STAFFID, 29024, 99, "Character 13 of this field must pass the checksum test given in the coding "
             "manual."),
    rule_row(CONTID, 29026, 99, "This field must contain a valid code."),
    rule_row(CONTID, 29096, 99, "If RECID=71940 then this field must be 1."),
    rule_row(TERMS, 29028, 99, "If RECID=71140 then this field must be 3."),
    rule_row(TERMS, 29027, 99, "This field must contain a valid code."),
    rule_row(MOEMP, 29029, 99, "This field must contain a valid code."),
    rule_row(MOEMP, 29030, 99, "If TERMS=3 then this field must be 3,4 or 5."),
    rule_row(ACEMPFUN, 29090, 99, "If (ACT1 and ACT2 and ACT3 = 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, 9 or "
             "XX) for this contract then this field must be X"),
    rule_row(ACEMPFUN, 29032, 99, "If ((ACT1 or ACT2 or ACT3 =2A) and TERMS<>3) for this contract then this "
             "field must not be X."),
    rule_row(ACEMPFUN, 29031, 99, "This field must contain a valid code."),
    rule_row(CONFTE, 29036, 99, "If ENDCON<=20050731 for this contract then this field must be 000.0"),
    rule_row(CONFTE, 29035, 99, "If ENDCON=99991231 for this contract then this field must not be 000.0"),
    rule_row(CONFTE, 29034, 99, "If ENDCON>20050731 for this contract then this field must not be 000.0"),
    rule_row(CONFTE, 29033, 99, "This field must contain a valid code."),
    rule_row(TCHWLH, 29039, 99, "If this institution is English, Scottish or Northern Irish then this field "
             "must be X."),
    rule_row(TCHWLH, 29037, 99, "This field must contain a valid code."),
    rule_row(TCHWLH, 29038, 99, "If ((ACT1 or ACT2 or ACT3 =2A) and TERMS<>3) for this contract  and the "
             "institution is Welsh then this field must not be X."),
    rule_row(TCHWLH, 29091, 99, "If (ACT1 and ACT2 and ACT3 = 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, 9 or XX) "
             "for this contract then this field must be X"),
    rule_row(GRADE, 29041, 99, "If ((ACT1 or ACT2 or ACT3 =2A) and TERMS<>3) for this contract then this "
             "field must not be XX."),
    rule_row(GRADE, 29040, 99, "This field must contain a valid code."),
    rule_row(GRADE, 29084, 99, "If (ACT1 and ACT2 and ACT3 = 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, 9 or XX) "
             "for this contract then this field must be XX."),
    rule_row(SMPH, 29042, 99, "This field must contain a valid code."),
    rule_row(SMPH, 29085, 99, "If TERMS<>3 for this contract then this field must not be X."),
    rule_row(SMPH, 29092, 99, "If TERMS=3 for this contract then this field must be X"),
    rule_row(SOBS, 29043, 99, "This field must contain a valid code."),
    rule_row(SOBS, 29086, 99, "If TERMS<>3 for this contract then this field must not be XX."),
    rule_row(PSCAG, 29045, 99, "If SOBS=01 then SSOBS must be 01 and this field must be 100.0."),
    rule_row(PSCAG, 29044, 99, "'This field must be a 5 character code with one decimal place in the format "
             "nnn.n in the range 000.0 to 100.0"),
    rule_row(PSCAG, 29046, 99, "If SOBS <> 01 then this field must be <> 100.0"),
    rule_row(PSCAG, 29087, 99, "If TERMS<>3 for this contract then this field must not be XXXXX."),
    rule_row(SSOBS, 29048, 99, "If SOBS = 01 then this field must be 01"),
    rule_row(SSOBS, 29047, 99, "This field must contain a valid code."),
    rule_row(SSOBS, 29088, 99, "If TERMS<>3 for this contract then this field must not be XX."),
    rule_row(SPOINT, 29093, 99, "If SALREF<>XXXXXXX for this contract then this field must be XXX"),
    rule_row(SPOINT, 29049, 99, "This field must contain a valid code."),
    rule_row(SALREF, 29099, 99, "If SPOINT<>XXX for this contract then this field must be XXXXXXX"),
    rule_row(SALREF, 29100, 9, "If this field is <0001000 is the annual full-time equivalent salary being "
             "returned?"),
    rule_row(SALREF, 29052, 99, "This field must NOT be 0000000"),
    rule_row(SALREF, 29051, 99, "If this field <> XXXXXXX then this field must not be greater than 0300000."),
    rule_row(SALREF, 29050, 99, "This field must contain a whole number left-padded with zeroes or XXXXXXX."),
    rule_row(NHSCON, 29054, 99, "If ((ACT1=2A and CCENTRE1=01-09, or 29) or (ACT2=2A and CCENTRE2=01-09, or "
             "29) or (ACT3=2A and CCENTRE3=01-09, or 29) and TERMS <> 3) for this contract then "
             "this field must not be X."),
    rule_row(NHSCON, 29053, 99, "This field must contain a valid code."),
    rule_row(NHSCONGR, 29056, 99, "If ((NHSCON=1,2 or 3) and (HSPEC=01-13 or 21) and TERMS<>3) for this "
             "contract then this field must not be XX.,"),
    rule_row(NHSCONGR, 29055, 99, "This field must contain a valid code."),
    rule_row(HSPEC, 29058, 99, "If ((NHSCON=1,2 or 3) and TERMS<>3) for this contract then this field must "
             "not be XX.,"),
    rule_row(HSPEC, 29057, 99, "This field must contain a valid code."),
    rule_row(HEIJOINT, 29059, 99, "This field must contain a valid code (Appendix 1) or XXXX."),
    rule_row(STARTCON, 29101, 99, "If RECID=71040 then this field must NOT be 99991231."),
    rule_row(STARTCON, 29060, 99, "This field must contain a date in the format YYYYMMDD, or be 99991231."),
    rule_row(STARTCON, 29061, 99, "The date in this field must be <= 20060731."),
    rule_row(STARTCON, 29097, 99, "If RECID=71940 then this field must be 99991231"),
    rule_row(ENDCON, 29062, 99, "This field must contain a date in the format YYYYMMDD, or be 99991231."),
    rule_row(ENDCON, 29063, 99, "The date in this field must be <= 20060731."),
    rule_row(ENDCON, 29089, 99, "If (this field <>99991231 (and STARTCON<>99991231) and TERMS <>3) for this "
             "contract then the date in this field must be equal to or after the date returned in "
             "STARTCON."),
    rule_row(ENDCON, 29098, 99, "If RECID=71940 then this field must be 99991231"),
    rule_row(ACT1, 29064, 99, "This field must contain a valid code and be left justified."),
    rule_row(CCENTRE1, 29065, 99, "This field must contain a valid code."),
    rule_row(CCPROP1, 29095, 99, "The sum of CCPROP1, CCPROP2 and CCPROP3 for this contract record must be in "
             "the range 099.7 and 100.3"),
    rule_row(CCPROP1, 29067, 99, "This field must be a 5 character code with one decimal place in the format "
             "nnn.n in the range 000.1 to 100.0"),
    rule_row(ACT2, 29068, 99, "This field must contain a valid code and be left justified."),
    rule_row(CCENTRE2, 29071, 99, "If ACT2=XX then this field must be XX."),
    rule_row(CCENTRE2, 29069, 99, "This field must contain a valid code."),
    rule_row(CCENTRE2, 29072, 99, "If ACT2<>XX then this field must not be XX."),
    rule_row(CCPROP2, 29075, 99, "If CCENTRE2<>XX then this field must not be XXXXX."),
    rule_row(CCPROP2, 29073, 99, "This field must be a 5 character code with one decimal place in the format "
             "nnn.n in the range 000.1 to 100.0 or XXXXX."),
    rule_row(CCPROP2, 29074, 99, "If CCENTRE2=XX then this field must be XXXXX."),
    rule_row(ACT3, 29076, 99, "This field must contain a valid code and be left-justified."),
    rule_row(CCENTRE3, 29079, 99, "If ACT3=XX then this field must be XX."),
    rule_row(CCENTRE3, 29080, 99, "If ACT3<>XX then this field must not be XX."),
    rule_row(CCENTRE3, 29077, 99, "This field must contain a valid code."),
    rule_row(CCPROP3, 29081, 99, "This field must be a 5 character code with one decimal place in the format "
             "nnn.n in the range 000.1 to 100.0 or XXXXX"),
    rule_row(CCPROP3, 29082, 99, "If CCENTRE3=XX then this field must be XXXXX."),
    rule_row(CCPROP3, 29083, 99, "If CCENTRE3<>XX then this field must not be XXXXX."),
};
static_assert(std::size(kRuleTable) == 84);

// The row of rule `number`; a number without a row does not compile.
consteval const RuleEntry& rule(int number) { return row_of(kRuleTable, number); }

// The field's number as an unsigned 32-bit value: a negative number counts as
// greater than any constant.
inline uint32_t unsigned_number(int field) { return static_cast<uint32_t>(field_number(field)); }

// The listed ACT codes: 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, 9 and XX.
extern const CodeTable listed_act_codes;
// ACT1, ACT2 and ACT3 each hold a listed ACT code.
inline bool all_acts_listed() {
    return in_code_table(field_value_view(ACT1), listed_act_codes) &&
           in_code_table(field_value_view(ACT2), listed_act_codes) &&
           in_code_table(field_value_view(ACT3), listed_act_codes);
}

// Tests of other fields that several rule functions ask, one bit each, worked
// out together on the first question in a line (work_out_facts in
// line_facts.cpp): the record's facts of the current line.  Each is the plain
// test of its comment, on the field's value.
enum Fact : uint64_t {
    kTermsIs3 = 1u << 0,        // TERMS is "3"
    kRecidIs71040 = 1u << 1,    // RECID is "71040"
    kRecidIs71140 = 1u << 2,    // RECID is "71140"
    kRecidIs71940 = 1u << 3,    // RECID is "71940"
    kSomeActIs2A = 1u << 4,     // ACT1, ACT2 or ACT3 is "2A"
    kAct2IsXX = 1u << 5,        // ACT2 is "XX"
    kAct3IsXX = 1u << 6,        // ACT3 is "XX"
    kCcentre2IsXX = 1u << 7,    // CCENTRE2 is "XX"
    kCcentre3IsXX = 1u << 8,    // CCENTRE3 is "XX"
    kSobsIs01 = 1u << 9,        // SOBS is "01"
    kStartconIsOpen = 1u << 10, // STARTCON is "99991231"
    kEndconIsOpen = 1u << 11,   // ENDCON is "99991231"
};
uint64_t work_out_facts();
inline bool fact(Fact f) { return (record_facts(work_out_facts) & f) != 0; }

// Qualifying 2A: for some n, ACTn is "2A" and CCENTREn is "01" to "09" or "29".
inline bool qualifying_2a() {
    if (!fact(kSomeActIs2A)) return false;  // no ACTn is "2A": none qualifies
    constexpr int acts[3] = {ACT1, ACT2, ACT3};
    constexpr int centres[3] = {CCENTRE1, CCENTRE2, CCENTRE3};
    for (int n = 0; n < 3; ++n) {
        if (value_is(acts[n], "2A") && (is_numeric_in_range(centres[n], 1, 9) || value_is(centres[n], "29")))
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
