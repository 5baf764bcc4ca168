// Rule cases of SPOINT and SALREF.
#include "contract_fixture.h"

namespace contract_test {

// SALREF "XXXXXXX" isolates SPOINT's code test (29049) from 29093.
TEST_F(ContractRules, SpointCodes) {
    // One code has two expected answers because the set of accepted codes depends on whether the
    // Wales switch is on; 0 means accepted.
    struct Code {
        const char* value;
        unsigned without_wales;
        unsigned with_wales;
    };
    // The values sit on the edges of the accepted runs: I04, then I06 to I92 with I05 left out,
    // F01 to F51, and C01 to C22. C23 to C33 pass without Wales but give 29049 with it, and C34
    // fails both ways. "C+1", "I 4" and "F5 " are there because a lenient number parser would read
    // 1, 4 and 5 from them and accept them.
    const Code codes[] = {
        {"I04", 0, 0},         {"I05", 29049, 29049}, {"I06", 0, 0},         {"I92", 0, 0},
        {"I93", 29049, 29049}, {"I03", 29049, 29049}, {"F00", 29049, 29049}, {"F01", 0, 0},
        {"F51", 0, 0},         {"F52", 29049, 29049}, {"C00", 29049, 29049}, {"C01", 0, 0},
        {"C22", 0, 0},         {"C23", 0, 29049},     {"C30", 0, 29049},     {"C33", 0, 29049},
        {"C34", 29049, 29049}, {"i04", 29049, 29049}, {"A10", 29049, 29049}, {"I4", 29049, 29049},
        {"I100", 29049, 29049}, {"IO4", 29049, 29049}, {"", 29049, 29049},   {"XXX", 0, 0},
        {"xxx", 29049, 29049}, {"I 4", 29049, 29049},  {"C+1", 29049, 29049}, {"1I04", 29049, 29049},
        {"F1", 29049, 29049},  {"c01", 29049, 29049},  {"F5 ", 29049, 29049},
    };
    // The table is unfolded into plain cases so that both answers of a code go through the same
    // checker as the other tests.
    std::vector<RuleCase> cases;
    for (const Code& c : codes) {
        cases.push_back({c.value, SPOINT, {{SPOINT, c.value}, {SALREF, "XXXXXXX"}}, c.without_wales});
        // Country 3 is Wales. The two cases of a code follow each other, so a switch left on would
        // show: C30 without Wales wants 0 right after C23 with Wales wanted 29049.
        cases.push_back({c.value, SPOINT, {{SPOINT, c.value}, {SALREF, "XXXXXXX"}}, c.with_wales,
                         {3}});
    }
    check_cases(cases);
}

// The code test comes before the cross-check with SALREF. "I05" on the base line breaks both
// rules, so 29049 is reported, and 29093 appears once 29049 is ignored.
TEST_F(ContractRules, Spoint) {
    // These cases lean on the base line holding SPOINT "XXX" and a SALREF other than "XXXXXXX".
    // The case that sets no field tests just that pair, so a change to the base line would change
    // what it proves.
    check_cases({
        {"r29093_salref_given", SPOINT, {{SPOINT, "I10"}}, 29093},
        // "XXX" never breaks 29093, whatever SALREF holds.
        {"r29093_xxx_with_salref", SPOINT, {}, 0},
        {"r29093_salref_xxxxxxx", SPOINT, {{SPOINT, "I10"}, {SALREF, "XXXXXXX"}}, 0},
        {"r29049_before_29093", SPOINT, {{SPOINT, "I05"}}, 29049},
        {"r29049_ignored_goes_on_to_29093", SPOINT, {{SPOINT, "I05"}}, 29093, {}, {29049}},
    });
}

// A value can break several rules and the first one not ignored is reported. "0000000" gives
// 29052, then 29100 when 29052 is ignored, then 0 when both are; "0000999" with SPOINT "I10" gives
// 29099 before 29100.
TEST_F(ContractRules, Salref) {
    // The limits are inclusive: 0300000 and 0001000 pass, 0300001 and 0000999 do not. With 29050
    // ignored, "1" must give 29051, since its first character sorts after the "0" of "0300000";
    // compared as a number it would fall below 1000 and give 29100 instead.
    check_cases({
        {"r29050_leading_1", SALREF, {{SALREF, "1000000"}}, 29050},
        {"r29050_six_digits", SALREF, {{SALREF, "025000"}}, 29050},
        {"r29050_eight_digits", SALREF, {{SALREF, "00250000"}}, 29050},
        {"r29050_letter", SALREF, {{SALREF, "00250A0"}}, 29050},
        {"r29050_short_fixed_length", SALREF, {{SALREF, "025000"}}, 29050, {}, {}, kFixedLength},
        {"r29051_0300000", SALREF, {{SALREF, "0300000"}}, 0},
        {"r29051_0300001", SALREF, {{SALREF, "0300001"}}, 29051},
        {"r29051_ignored_29050_text_order", SALREF, {{SALREF, "1"}}, 29051, {}, {29050}},
        {"r29052_zeros", SALREF, {{SALREF, "0000000"}}, 29052},
        {"r29099_spoint_given", SALREF, {{SALREF, "0012345"}, {SPOINT, "I10"}}, 29099},
        {"r29099_xxxxxxx_spoint_given", SALREF, {{SALREF, "XXXXXXX"}, {SPOINT, "I10"}}, 0},
        {"r29100_below_0001000", SALREF, {{SALREF, "0000999"}}, 29100, {}, {}, kCommaSeparated,
         "If this field is <0001000 is the annual full-time equivalent salary being returned?"},
        {"r29100_0001000", SALREF, {{SALREF, "0001000"}}, 0},
        {"r29100_xxxxxxx", SALREF, {{SALREF, "XXXXXXX"}}, 0},
        {"r29099_before_29100", SALREF, {{SALREF, "0000999"}, {SPOINT, "I10"}}, 29099},
        {"r29052_ignored_goes_on_to_29100", SALREF, {{SALREF, "0000000"}}, 29100, {}, {29052}},
        {"r29100_ignored", SALREF, {{SALREF, "0000999"}}, 0, {}, {29100}},
        // Seven digits are compared as numbers; these keep that to text order.
        {"r29051_0299999", SALREF, {{SALREF, "0299999"}}, 0},
        {"r29051_ignored_29050_1000000", SALREF, {{SALREF, "1000000"}}, 29051, {}, {29050}},
        {"r29051_ignored_29050_9999999", SALREF, {{SALREF, "9999999"}}, 29051, {}, {29050}},
        {"r29100_0000001", SALREF, {{SALREF, "0000001"}}, 29100},
        {"r29100_0000999_fixed_length", SALREF, {{SALREF, "0000999"}}, 29100, {}, {}, kFixedLength},
        {"r29052_and_29100_ignored", SALREF, {{SALREF, "0000000"}}, 0, {}, {29052, 29100}},
        {"r29050_blank_in_7", SALREF, {{SALREF, "002500 "}}, 29050},
        {"r29050_minus", SALREF, {{SALREF, "-002500"}}, 29050},
        {"r29100_xxxxxxx_fixed_length", SALREF, {{SALREF, "XXXXXXX"}}, 0, {}, {}, kFixedLength},
        {"r29050_eight_xs", SALREF, {{SALREF, "XXXXXXXX"}}, 29050},
        {"r29050_lower_case_xs", SALREF, {{SALREF, "xxxxxxx"}}, 29050},
        // Text order: "1" comes after "0300000" and not before "0001000".
        {"r29051_ignored_29050_and_29051_short", SALREF, {{SALREF, "1"}}, 0, {}, {29050, 29051}},
    });
}

}  // namespace contract_test
