// Rule cases of TERMS, MOEMP, ACEMPFUN, CONFTE, TCHWLH, GRADE, SMPH, SOBS,
// PSCAG and SSOBS.
#include "contract_fixture.h"

namespace contract_test {

// RECID 71140 with TERMS "1" is reported on TERMS alone of the two fields: the RECID function
// answers 0 for the same pair.
TEST_F(ContractRules, Terms) {
    check_cases({
        {"r29027_not_listed", TERMS, {{TERMS, "4"}}, 29027},
        {"r29028_71140_terms_1", TERMS, {{RECID, "71140"}}, 29028},
        {"r29028_71140_terms_3", TERMS, {{RECID, "71140"}, {TERMS, "3"}}, 0},
    });
}

// TERMS "3" narrows the listed MOEMP codes to 3 to 5. Both ends are tested, with 2 just below
// giving 29030 and 6 just above failing earlier as not listed. The same 2 passes when TERMS is
// left at its base value.
TEST_F(ContractRules, Moemp) {
    check_cases({
        {"r29029_not_listed", MOEMP, {{MOEMP, "6"}}, 29029},
        {"r29030_terms_3_moemp_2", MOEMP, {{TERMS, "3"}, {MOEMP, "2"}}, 29030},
        {"r29030_terms_3_moemp_3", MOEMP, {{TERMS, "3"}, {MOEMP, "3"}}, 0},
        {"r29030_terms_3_moemp_5", MOEMP, {{TERMS, "3"}, {MOEMP, "5"}}, 0},
        {"r29030_terms_1_moemp_2", MOEMP, {{MOEMP, "2"}}, 0},
    });
}

// Rules 29032 and 29090 pull in opposite directions: a "2A" forbids "X", and three listed ACT
// codes demand it. They cannot both hold on one line because "2A" is not itself a listed code,
// which is why ACT2 "2A" with ACEMPFUN "1" gives 0.
TEST_F(ContractRules, Acempfun) {
    // The base line has three listed ACT codes and ACEMPFUN "X", so changing ACEMPFUN alone is
    // enough for 29090. One ACT that is empty, "X" or "4C" silences it, since all three must be
    // listed.
    check_cases({
        {"r29031_not_listed", ACEMPFUN, {{ACEMPFUN, "Q"}}, 29031},
        {"r29032_act2_2a", ACEMPFUN, {{ACT2, "2A"}}, 29032},
        {"r29032_act3_2a", ACEMPFUN, {{ACT3, "2A"}}, 29032},
        {"r29032_terms_3", ACEMPFUN, {{ACT2, "2A"}, {TERMS, "3"}}, 0},
        {"r29032_2a_not_x", ACEMPFUN, {{ACT2, "2A"}, {ACEMPFUN, "1"}}, 0},
        {"r29090_all_listed_not_x", ACEMPFUN, {{ACEMPFUN, "1"}}, 29090},
        {"r29090_act3_empty", ACEMPFUN, {{ACEMPFUN, "1"}, {ACT3, ""}}, 0},
        {"r29090_act1_2b_act2_9", ACEMPFUN, {{ACEMPFUN, "1"}, {ACT1, "2B"}, {ACT2, "9"}}, 29090},
        {"r29090_act2_x_not_listed", ACEMPFUN, {{ACEMPFUN, "1"}, {ACT2, "X"}}, 0},
        {"r29090_act1_4c_not_listed", ACEMPFUN, {{ACEMPFUN, "1"}, {ACT1, "4C"}}, 0},
        {"r29031_ignored_goes_on_to_29090", ACEMPFUN, {{ACEMPFUN, "Q"}}, 29090, {}, {29031}},
    });
}

// ENDCON decides whether CONFTE may be zero. Up to 20050731 it must be "000.0" (29036), from
// 20050801 it must not be (29034), and the open date 99991231 has its own rule 29035, although it
// is also later than 20050801. A blank or lettered ENDCON falls on the early side, as the number 0
// would.
TEST_F(ContractRules, Confte) {
    // A badly formed CONFTE stops at 29033, so the cases on other spellings of zero ignore that
    // rule to reach the date tests. "00.00" then counts as not zero and gives 29036 for an early
    // ENDCON, while "0.000" escapes 29034 for a late one.
    check_cases({
        {"r29033_above_100", CONFTE, {{CONFTE, "100.1"}}, 29033},
        {"r29033_one_decimal_short", CONFTE, {{CONFTE, "50.0"}}, 29033},
        {"r29033_100", CONFTE, {{CONFTE, "100.0"}}, 0},
        {"r29034_endcon_20050801", CONFTE, {{CONFTE, "000.0"}, {ENDCON, "20050801"}}, 29034},
        {"r29034_endcon_20050731", CONFTE, {{CONFTE, "000.0"}, {ENDCON, "20050731"}}, 0},
        // A negative number counts as greater than any constant.
        {"r29034_endcon_negative", CONFTE, {{CONFTE, "000.0"}, {ENDCON, "-1"}}, 29034},
        {"r29036_endcon_negative_not_at_most", CONFTE, {{ENDCON, "-1"}}, 0},
        {"r29035_endcon_open", CONFTE, {{CONFTE, "000.0"}, {ENDCON, "99991231"}}, 29035, {}, {},
         kCommaSeparated, "If ENDCON=99991231 for this contract then this field must not be 000.0"},
        {"r29035_open_not_zero", CONFTE, {{ENDCON, "99991231"}}, 0},
        {"r29036_endcon_20050731", CONFTE, {{ENDCON, "20050731"}}, 29036},
        {"r29036_endcon_blank", CONFTE, {{ENDCON, ""}}, 29036},
        {"r29036_endcon_letters", CONFTE, {{ENDCON, "ABC"}}, 29036},
        {"r29033_ignored_goes_on_to_29036", CONFTE, {{CONFTE, "50"}, {ENDCON, "20050731"}}, 29036,
         {}, {29033}},
        // Only "000.0" itself is zero: another text of the number 0 is not.
        {"r29036_zero_in_another_form", CONFTE, {{CONFTE, "00.00"}, {ENDCON, "20050731"}}, 29036, {},
         {29033}},
        {"r29034_zero_in_another_form", CONFTE, {{CONFTE, "0.000"}, {ENDCON, "20050801"}}, 0, {},
         {29033}},
    });
}

// The country switches are 1 England, 2 Scotland, 3 Wales and 4 Northern Ireland. Wales turns on
// 29038, which refuses "X" beside a "2A"; the other three turn on 29039, which refuses a value
// other than "X". With no switch set neither applies.
TEST_F(ContractRules, Tchwlh) {
    // The 29039 cases put "2A" in ACT1 to keep 29091 quiet, because that rule needs three listed
    // ACT codes. Without it the Wales and no-country cases would give 29091 instead of 0. The case
    // before 29091 leaves the ACT fields alone so that both rules are broken and the order shows.
    check_cases({
        {"r29037_not_listed", TCHWLH, {{TCHWLH, "3"}}, 29037},
        {"r29038_wales_2a_x", TCHWLH, {{ACT2, "2A"}}, 29038, {3}, {}, kCommaSeparated,
         "If ((ACT1 or ACT2 or ACT3 =2A) and TERMS<>3) for this contract  and the institution "
         "is Welsh then this field must not be X."},
        {"r29038_not_wales", TCHWLH, {{ACT2, "2A"}}, 0, {1, 2, 4}},
        {"r29038_wales_terms_3", TCHWLH, {{ACT2, "2A"}, {TERMS, "3"}}, 0, {3}},
        {"r29039_scotland", TCHWLH, {{TCHWLH, "1"}, {ACT1, "2A"}}, 29039, {2}},
        {"r29039_england", TCHWLH, {{TCHWLH, "1"}, {ACT1, "2A"}}, 29039, {1}},
        {"r29039_northern_ireland", TCHWLH, {{TCHWLH, "1"}, {ACT1, "2A"}}, 29039, {4}},
        {"r29039_wales_only", TCHWLH, {{TCHWLH, "1"}, {ACT1, "2A"}}, 0, {3}},
        {"r29039_no_country", TCHWLH, {{TCHWLH, "1"}, {ACT1, "2A"}}, 0},
        {"r29039_before_29091", TCHWLH, {{TCHWLH, "1"}}, 29039, {2}},
        {"r29091_all_listed_not_x", TCHWLH, {{TCHWLH, "1"}}, 29091},
        {"r29039_ignored_goes_on_to_29091", TCHWLH, {{TCHWLH, "1"}}, 29091, {2}, {29039}},
    });
}

// GRADE follows the pattern of ACEMPFUN with "XX" in place of "X": a "2A" needs a real grade
// unless TERMS is "3", and three listed ACT codes need "XX". ACT3 "2A" therefore clears 29084 for
// grade "01".
TEST_F(ContractRules, Grade) {
    check_cases({
        {"r29040_not_listed", GRADE, {{GRADE, "03"}}, 29040},
        {"r29041_2a_xx", GRADE, {{ACT1, "2A"}}, 29041},
        {"r29041_terms_3", GRADE, {{ACT1, "2A"}, {TERMS, "3"}}, 0},
        {"r29084_all_listed_not_xx", GRADE, {{GRADE, "01"}}, 29084},
        {"r29084_act3_2a", GRADE, {{GRADE, "01"}, {ACT3, "2A"}}, 0},
    });
}

// TERMS "3" and SMPH "X" must go together: either one without the other is an error, 29092 or
// 29085. The list is case-sensitive, so "x" fails as not listed before TERMS is looked at.
TEST_F(ContractRules, Smph) {
    check_cases({
        {"r29042_not_listed", SMPH, {{SMPH, "x"}}, 29042},
        {"r29085_terms_1_x", SMPH, {{SMPH, "X"}}, 29085},
        {"r29092_terms_3_not_x", SMPH, {{TERMS, "3"}}, 29092},
        {"r29092_terms_3_x", SMPH, {{TERMS, "3"}, {SMPH, "X"}}, 0},
    });
}

// For SOBS, TERMS "3" permits "XX" but does not demand it; "01" with TERMS "3" also passes. "1"
// fails because a code must match the listed text with its leading zero.
TEST_F(ContractRules, Sobs) {
    check_cases({
        {"r29043_not_listed", SOBS, {{SOBS, "1"}}, 29043},
        {"r29086_terms_1_xx", SOBS, {{SOBS, "XX"}}, 29086},
        {"r29086_terms_3_xx", SOBS, {{SOBS, "XX"}, {TERMS, "3"}}, 0},
    });
}

// SOBS turns the test of PSCAG round. With SOBS "01" both SSOBS "01" and PSCAG "100.0" are needed
// (29045), and with another SOBS a PSCAG of "100.0" is refused (29046). "XXXXX" passes the format
// test and then needs TERMS "3".
TEST_F(ContractRules, Pscag) {
    // With 29044 ignored, "100.00" reaches the later tests and counts as not full in both
    // directions: it escapes 29046 on the base SOBS but breaks 29045 when SOBS and SSOBS are "01".
    check_cases({
        {"r29044_two_decimals", PSCAG, {{PSCAG, "12.50"}}, 29044, {}, {}, kCommaSeparated,
         "'This field must be a 5 character code with one decimal place in the format nnn.n in "
         "the range 000.0 to 100.0"},
        {"r29044_above_100", PSCAG, {{PSCAG, "100.1"}}, 29044},
        {"r29044_before_29045", PSCAG, {{PSCAG, "12.50"}, {SOBS, "01"}, {SSOBS, "01"}}, 29044},
        {"r29044_zero", PSCAG, {{PSCAG, "000.0"}}, 0},
        {"r29045_sobs_01_not_100", PSCAG, {{SOBS, "01"}, {SSOBS, "01"}, {PSCAG, "099.0"}}, 29045},
        {"r29045_ssobs_not_01", PSCAG, {{SOBS, "01"}, {PSCAG, "100.0"}}, 29045},
        {"r29045_xxxxx", PSCAG, {{SOBS, "01"}, {SSOBS, "01"}, {PSCAG, "XXXXX"}}, 29045},
        {"r29045_sobs_01_ssobs_01_100", PSCAG, {{SOBS, "01"}, {SSOBS, "01"}, {PSCAG, "100.0"}}, 0},
        {"r29046_sobs_02_100", PSCAG, {{PSCAG, "100.0"}}, 29046},
        {"r29087_xxxxx_terms_1", PSCAG, {{PSCAG, "XXXXX"}}, 29087},
        {"r29087_xxxxx_terms_3", PSCAG, {{PSCAG, "XXXXX"}, {TERMS, "3"}}, 0},
        // Only "100.0" itself is full: another text of the number 100 is not.
        {"r29046_100_in_another_form", PSCAG, {{PSCAG, "100.00"}}, 0, {}, {29044}},
        {"r29045_100_in_another_form", PSCAG, {{SOBS, "01"}, {SSOBS, "01"}, {PSCAG, "100.00"}}, 29045,
         {}, {29044}},
    });
}

// SSOBS "XX" beside SOBS "01" and the base TERMS breaks two rules, and 29048 is the one reported
// because the comparison with SOBS comes before the test of TERMS.
TEST_F(ContractRules, Ssobs) {
    // The base SSOBS is "02", so setting SOBS "01" alone is enough to break 29048.
    check_cases({
        {"r29047_not_listed", SSOBS, {{SSOBS, "03"}}, 29047},
        {"r29048_sobs_01_ssobs_02", SSOBS, {{SOBS, "01"}}, 29048},
        {"r29048_before_29088", SSOBS, {{SOBS, "01"}, {SSOBS, "XX"}}, 29048},
        {"r29048_sobs_01_ssobs_01", SSOBS, {{SOBS, "01"}, {SSOBS, "01"}}, 0},
        {"r29088_xx_terms_1", SSOBS, {{SSOBS, "XX"}}, 29088},
        {"r29088_xx_terms_3", SSOBS, {{SSOBS, "XX"}, {TERMS, "3"}}, 0},
    });
}

}  // namespace contract_test
