// Rule cases of NHSCON, NHSCONGR, HSPEC and HEIJOINT.
#include "contract_fixture.h"

namespace contract_test {

// Rule 29054 joins an ACT of "2A" to the CCENTRE of the same number. ACT2 "2A" with CCENTRE2 "10"
// stays silent even when CCENTRE3 holds "05", because ACT3 is not "2A".
TEST_F(ContractRules, Nhscon) {
    // A case sets just the fields it names and the rest keep the base line's values; an expected 0
    // means no rule is reported. The centres 01, 05, 09 and 29 qualify while 00 and 10 do not, and
    // "5" fails for want of its leading zero.
    check_cases({
        {"r29053_not_listed", NHSCON, {{NHSCON, "9"}}, 29053},
        {"r29054_act2_2a_centre_05", NHSCON, {{ACT2, "2A"}, {CCENTRE2, "05"}}, 29054},
        {"r29054_act2_2a_centre_29", NHSCON, {{ACT2, "2A"}, {CCENTRE2, "29"}}, 29054},
        {"r29054_act2_2a_centre_01", NHSCON, {{ACT2, "2A"}, {CCENTRE2, "01"}}, 29054},
        {"r29054_act2_2a_centre_10", NHSCON, {{ACT2, "2A"}, {CCENTRE2, "10"}}, 0},
        {"r29054_act2_2a_centre_00", NHSCON, {{ACT2, "2A"}, {CCENTRE2, "00"}}, 0},
        {"r29054_one_character_centre", NHSCON, {{ACT2, "2A"}, {CCENTRE2, "5"}}, 0},
        {"r29054_act1_2a_centre_1", NHSCON, {{ACT1, "2A"}, {CCENTRE1, "05"}}, 29054},
        {"r29054_act3_2a_centre_3", NHSCON, {{ACT3, "2A"}, {CCENTRE3, "09"}}, 29054},
        {"r29054_centre_of_other_group", NHSCON, {{ACT2, "2A"}, {CCENTRE2, "10"}, {CCENTRE3, "05"}},
         0},
        // A 2A that does not qualify does not end the search.
        {"r29054_search_goes_on", NHSCON,
         {{ACT1, "2A"}, {CCENTRE1, "10"}, {ACT3, "2A"}, {CCENTRE3, "01"}}, 29054},
        {"r29054_terms_3", NHSCON, {{ACT2, "2A"}, {CCENTRE2, "05"}, {TERMS, "3"}}, 0},
        {"r29054_not_x", NHSCON, {{ACT2, "2A"}, {CCENTRE2, "05"}, {NHSCON, "1"}}, 0},
    });
}

// The HSPEC range is a test on text of exact width, not on a number: "1", " 1" and "013" would
// read as 1 or 13, yet they must stay silent. The neighbours 00, 14, 20 and 22 pin both ends of 01
// to 13 and the lone 21.
TEST_F(ContractRules, Nhscongr) {
    // After the expected rule come the country switches, the ignored rules, the input type and the
    // message text, so empty braces hold the places of the first two when a later one is given.
    check_cases({
        {"r29055_not_listed", NHSCONGR, {{NHSCONGR, "2"}}, 29055},
        {"r29056_hspec_21", NHSCONGR, {{NHSCON, "2"}, {HSPEC, "21"}}, 29056, {}, {},
         kCommaSeparated,
         "If ((NHSCON=1,2 or 3) and (HSPEC=01-13 or 21) and TERMS<>3) for this contract then "
         "this field must not be XX.,"},
        {"r29056_hspec_01", NHSCONGR, {{NHSCON, "1"}, {HSPEC, "01"}}, 29056},
        {"r29056_hspec_13", NHSCONGR, {{NHSCON, "3"}, {HSPEC, "13"}}, 29056},
        {"r29056_hspec_14", NHSCONGR, {{NHSCON, "2"}, {HSPEC, "14"}}, 0},
        {"r29056_hspec_one_character", NHSCONGR, {{NHSCON, "2"}, {HSPEC, "1"}}, 0},
        {"r29056_nhscon_4", NHSCONGR, {{NHSCON, "4"}, {HSPEC, "21"}}, 0},
        // HSPEC is two digits 01 to 13 in its width of 2, or "21".
        {"r29056_hspec_10", NHSCONGR, {{NHSCON, "1"}, {HSPEC, "10"}}, 29056},
        {"r29056_hspec_00", NHSCONGR, {{NHSCON, "1"}, {HSPEC, "00"}}, 0},
        {"r29056_hspec_20", NHSCONGR, {{NHSCON, "1"}, {HSPEC, "20"}}, 0},
        {"r29056_hspec_22", NHSCONGR, {{NHSCON, "1"}, {HSPEC, "22"}}, 0},
        {"r29056_hspec_three_digits", NHSCONGR, {{NHSCON, "1"}, {HSPEC, "013"}}, 0},
        {"r29056_hspec_blank_first", NHSCONGR, {{NHSCON, "1"}, {HSPEC, " 1"}}, 0},
        {"r29056_hspec_fixed_length_one_digit", NHSCONGR, {{NHSCON, "1"}, {HSPEC, "7"}}, 0, {}, {},
         kFixedLength},
        {"r29056_terms_3", NHSCONGR, {{NHSCON, "2"}, {HSPEC, "21"}, {TERMS, "3"}}, 0},
    });
}

// Rule 29058 is the counterpart of 29056: NHSCON 1 to 3 asks for an HSPEC here, and a given HSPEC
// then asks for an NHSCONGR there. TERMS "3" lifts both.
TEST_F(ContractRules, Hspec) {
    // "12" and "2 " begin with a digit that qualifies but are too long, so a test of the first
    // character alone would wrongly report 29058.
    check_cases({
        {"r29057_not_listed", HSPEC, {{HSPEC, "99"}}, 29057},
        {"r29058_nhscon_3", HSPEC, {{NHSCON, "3"}}, 29058, {}, {}, kCommaSeparated,
         "If ((NHSCON=1,2 or 3) and TERMS<>3) for this contract then this field must not be XX.,"},
        {"r29058_nhscon_4", HSPEC, {{NHSCON, "4"}}, 0},
        {"r29058_terms_3", HSPEC, {{NHSCON, "3"}, {TERMS, "3"}}, 0},
        // NHSCON is one digit 1 to 3 in its width of 1.
        {"r29058_nhscon_1", HSPEC, {{NHSCON, "1"}}, 29058},
        {"r29058_nhscon_0", HSPEC, {{NHSCON, "0"}}, 0},
        {"r29058_nhscon_two_digits", HSPEC, {{NHSCON, "12"}}, 0},
        {"r29058_nhscon_blank_after", HSPEC, {{NHSCON, "2 "}}, 0},
        {"r29058_nhscon_empty", HSPEC, {{NHSCON, ""}}, 0},
    });
}

// HEIJOINT is looked up in a list, and "XXX" gets no exemption here, unlike SPOINT, where "XXX"
// passes.
TEST_F(ContractRules, Heijoint) {
    check_cases({
        {"r29059_listed", HEIJOINT, {{HEIJOINT, "1234"}}, 0},
        {"r29059_not_listed", HEIJOINT, {{HEIJOINT, "9999"}}, 29059},
        {"r29059_xxx", HEIJOINT, {{HEIJOINT, "XXX"}}, 29059},
    });
}

}  // namespace contract_test
