// Rule cases of ACTn, CCENTREn and CCPROPn, with the exact sum of CCPROP1 to
// CCPROP3 (rule 29095).
#include "contract_fixture.h"

namespace contract_test {

// Runs tables of cases through check_cases, which lays each case's overrides over kBase, loads the
// line and calls the rule function of the case's field alone. In kBase the first group is 1, 05,
// 100.0 and the other two are XX, XX, XXXXX, so one override is often enough to make the conflict
// under test. An expected 0 speaks for that one function; other fields of the same line may break
// rules of their own.
TEST_F(ContractRules, Acts) {
    // The fixture lists " 5" but not "5 ", yet the padded "5 " passes in fixed-length input, so
    // trailing blanks do not count while a leading one does. The texts of 29064 and 29076 differ
    // only in "left justified" and "left-justified"; they are compared character by character, so
    // keep both spellings.
    check_cases({
        {"r29064_not_listed", ACT1, {{ACT1, "2C"}}, 29064, {}, {}, kCommaSeparated,
         "This field must contain a valid code and be left justified."},
        {"r29064_2a", ACT1, {{ACT1, "2A"}}, 0},
        // " 5" is a valid entry of the fixture, yet its leading blank breaks.
        {"r29064_leading_blank", ACT1, {{ACT1, " 5"}}, 29064},
        {"r29064_leading_blank_fixed_length", ACT1, {{ACT1, " 5"}}, 29064, {}, {}, kFixedLength},
        {"r29064_trailing_blank_fixed_length", ACT1, {{ACT1, "5 "}}, 0, {}, {}, kFixedLength},
        {"r29068_leading_blank", ACT2, {{ACT2, " 5"}}, 29068},
        {"r29068_not_listed", ACT2, {{ACT2, ""}}, 29068},
        {"r29076_leading_blank", ACT3, {{ACT3, " 5"}}, 29076, {}, {}, kCommaSeparated,
         "This field must contain a valid code and be left-justified."},
        {"r29076_not_listed", ACT3, {{ACT3, "4"}}, 29076},
        {"r29064_ignored", ACT1, {{ACT1, " 5"}}, 0, {}, {29064}},
    });
}

TEST_F(ContractRules, Centres) {
    // Each centre is judged against the ACT code of its own group: 05 beside XX breaks 29071 or
    // 29079, XX beside a real code breaks 29072 or 29080. In the last case 77 is unlisted, but
    // with 29069 ignored the function must carry on, and it reports 29071 because ACT2 is still
    // XX.
    check_cases({
        {"r29065_not_listed", CCENTRE1, {{CCENTRE1, "5"}}, 29065},
        {"r29069_not_listed", CCENTRE2, {{CCENTRE2, "77"}}, 29069},
        {"r29071_act2_xx_centre_05", CCENTRE2, {{CCENTRE2, "05"}}, 29071},
        {"r29072_act2_2a_centre_xx", CCENTRE2, {{ACT2, "2A"}}, 29072},
        {"r29072_act2_2a_centre_05", CCENTRE2, {{ACT2, "2A"}, {CCENTRE2, "05"}}, 0},
        {"r29077_not_listed", CCENTRE3, {{CCENTRE3, "77"}}, 29077},
        {"r29079_act3_xx_centre_05", CCENTRE3, {{CCENTRE3, "05"}}, 29079},
        {"r29080_act3_1_centre_xx", CCENTRE3, {{ACT3, "1"}}, 29080},
        {"r29080_act3_1_centre_10", CCENTRE3, {{ACT3, "1"}, {CCENTRE3, "10"}}, 0},
        {"r29069_ignored_goes_on_to_29071", CCENTRE2, {{CCENTRE2, "77"}}, 29071, {}, {29069}},
    });
}

TEST_F(ContractRules, Proportions23) {
    // The form rule comes first, so 050.0 gets past 29073 and breaks 29074 only because CCENTRE2
    // is still XX. Setting CCENTRE2 to 05 turns the conflict round: the base XXXXX then breaks
    // 29075. ACT2 stays XX in those cases, which does not matter here, since 29071 belongs to the
    // function of CCENTRE2.
    check_cases({
        {"r29073_zero", CCPROP2, {{CCPROP2, "000.0"}}, 29073},
        {"r29073_above_100", CCPROP2, {{CCPROP2, "100.1"}}, 29073},
        {"r29074_centre_xx", CCPROP2, {{CCPROP2, "050.0"}}, 29074},
        {"r29075_centre_05", CCPROP2, {{CCENTRE2, "05"}}, 29075},
        {"r29075_centre_05_proportion", CCPROP2, {{CCENTRE2, "05"}, {CCPROP2, "000.1"}}, 0},
        {"r29081_zero", CCPROP3, {{CCPROP3, "000.0"}}, 29081, {}, {}, kCommaSeparated,
         "This field must be a 5 character code with one decimal place in the format nnn.n in "
         "the range 000.1 to 100.0 or XXXXX"},
        {"r29082_centre_xx", CCPROP3, {{CCPROP3, "050.0"}}, 29082},
        {"r29083_centre_05", CCPROP3, {{CCENTRE3, "05"}}, 29083},
        {"r29083_centre_05_proportion", CCPROP3, {{CCENTRE3, "05"}, {CCPROP3, "100.0"}}, 0},
        {"r29075_fixed_length", CCPROP2, {{CCENTRE2, "05"}}, 29075, {}, {}, kFixedLength},
    });
}

// CCPROP1: its form (29067), then the sum of the three proportions (29095),
// which must lie from 99.7 to 100.3 exactly, bounds included.
TEST_F(ContractRules, Ccprop1AndSum) {
    // Sets all three proportions in each row, so no sum depends on kBase. The input type keeps its
    // comma-separated default, which lets a text longer than the field, such as 0050.0xyz, reach
    // the loader uncut; build_line rejects that in fixed-length input.
    auto sum = [](const char* name, const char* p1, const char* p2, const char* p3,
                  unsigned expected, std::vector<unsigned> ignored = {}) {
        // The empty braces after expected are the countries; ignored must follow them to match the
        // member order of RuleCase. Override keeps bare pointers, so pass string literals.
        return RuleCase{name, CCPROP1, {{CCPROP1, p1}, {CCPROP2, p2}, {CCPROP3, p3}}, expected, {},
                        ignored};
    };
    // XXXXX adds 0, and CCPROP1 alone may not be XXXXX: 050.0 and 050.0 would sum to 100, yet
    // 29067 is reported first. Cutting to width turns 0050.0xyz into 0050., which reads as 50. The
    // tiny and huge rows need exact addition: 100 + 0.3 + 1e-99 is above the bound by an amount a
    // double would drop, and 9e99 with -9e99 must leave exactly 100.
    check_cases({
        sum("r29067_zero", "000.0", "XXXXX", "XXXXX", 29067),
        sum("r29067_above_100", "100.1", "XXXXX", "XXXXX", 29067),
        sum("r29067_xxxxx", "XXXXX", "050.0", "050.0", 29067),
        sum("r29095_100", "100.0", "XXXXX", "XXXXX", 0),
        sum("r29095_99_7_alone", "099.7", "XXXXX", "XXXXX", 0),
        sum("r29095_99_6_alone", "099.6", "XXXXX", "XXXXX", 29095),
        sum("r29095_50_0_49_7", "050.0", "049.7", "XXXXX", 0),
        // 50.2 + 50.1 is above 100.3 in binary floating point, not in decimal.
        sum("r29095_50_2_50_1_upper_bound", "050.2", "050.1", "XXXXX", 0),
        sum("r29095_33_3_33_3_33_1_lower_bound", "033.3", "033.3", "033.1", 0),
        sum("r29095_33_3_33_3_33_0_sum_99_6", "033.3", "033.3", "033.0", 29095),
        sum("r29095_50_0_50_4_sum_100_4", "050.0", "050.4", "XXXXX", 29095),
        sum("r29095_blank_fields_add_0", "060.0", "", "040.0", 0),
        // Whatever number a text begins with is added, as field_real_number
        // reads it: blanks in front, signs, exponents, text cut to 5.
        sum("r29095_leading_blank", "087.5", " 12.5", "XXXXX", 0),
        sum("r29095_negative", "100.0", "-0.3", "XXXXX", 0),
        sum("r29095_negative_below", "100.0", "-0.4", "XXXXX", 29095),
        sum("r29095_exponent", "000.3", "1e2", "XXXXX", 0),
        sum("r29095_exponent_point", "050.0", "5.e1", "XXXXX", 0),
        sum("r29095_fraction_no_whole", "099.7", ".0", "XXXXX", 0),
        sum("r29095_tiny_above_upper_bound", "100.0", "0.3", "1e-99", 29095),
        sum("r29095_tiny_below_lower_bound", "099.7", "-1e-9", "XXXXX", 29095),
        sum("r29095_tiny_within", "100.0", "0.3", "-1e-9", 0),
        sum("r29095_huge_cancels", "100.0", "9e99", "-9e99", 0),
        sum("r29095_huge", "100.0", "1e999", "XXXXX", 29095),
        sum("r29095_huge_negative", "100.0", "-1e99", "XXXXX", 29095),
        sum("r29095_text_cut_to_width", "050.0", "0050.0xyz", "XXXXX", 0),
        sum("r29095_number_then_letters", "088.0", "12abc", "XXXXX", 0),
        sum("r29095_sum_zero", "100.0", "-100", "XXXXX", 29095),
        // A proportion that breaks its own form rule still adds its number.
        sum("r29067_ignored_sum_too_high", "100.5", "XXXXX", "XXXXX", 29095, {29067}),
        sum("r29067_ignored_sum_in_range", "99.7", "XXXXX", "XXXXX", 0, {29067}),
        sum("r29067_ignored_all_xxxxx", "XXXXX", "XXXXX", "XXXXX", 29095, {29067}),
        sum("r29095_ignored", "050.0", "XXXXX", "XXXXX", 0, {29095}),
    });
}

TEST_F(ContractRules, SumText) {
    // With the other two proportions at XXXXX the sum is 50.0, well formed for 29067 but below
    // 99.7.
    check_cases({{"r29095_text", CCPROP1, {{CCPROP1, "050.0"}}, 29095, {}, {}, kCommaSeparated,
                  "The sum of CCPROP1, CCPROP2 and CCPROP3 for this contract record must be in "
                  "the range 099.7 and 100.3"}});
}

}  // namespace contract_test
