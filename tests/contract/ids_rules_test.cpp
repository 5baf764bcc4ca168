// Rule cases of RECID, INSTID, CAMPID, STAFFID and CONTID.
#include <cstdio>

#include "contract_fixture.h"

namespace contract_test {

TEST_F(ContractRules, Recid) {
    check_cases({
        {"r29016_not_listed", RECID, {{RECID, "71041"}}, 29016},
        {"r29017_71940_without_england", RECID, {{RECID, "71940"}}, 29017, {2, 3, 4}, {},
         kCommaSeparated, "This field can only contain 71940 if institution is English."},
        {"r29094_71940_with_england", RECID, {{RECID, "71940"}}, 29094, {1}, {},
         kCommaSeparated, "This field must not contain 71940"},
        {"r29018_terms_3_with_71040", RECID, {{TERMS, "3"}}, 29018},
        {"r29018_terms_3_with_71140", RECID, {{RECID, "71140"}, {TERMS, "3"}}, 0},
        {"r29018_71140_with_terms_1", RECID, {{RECID, "71140"}}, 0},
        // -j passes over a broken rule and the later ones are still tested.
        {"r29016_ignored_goes_on_to_29018", RECID, {{RECID, "7104"}, {TERMS, "3"}}, 29018, {},
         {29016}},
        {"r29016_ignored_nothing_else", RECID, {{RECID, "7104"}}, 0, {}, {29016}},
        {"r29017_ignored_goes_on_to_29094", RECID, {{RECID, "71940"}}, 29094, {}, {29017}},
        {"r29017_29094_ignored", RECID, {{RECID, "71940"}}, 0, {}, {29094, 29017}},
    });
}

TEST_F(ContractRules, Instid) {
    check_cases({
        {"r29019_not_listed", INSTID, {{INSTID, "0003"}}, 29019},
        {"r29019_listed", INSTID, {{INSTID, "0002"}}, 0},
    });
}

TEST_F(ContractRules, Campid) {
    check_cases({
        {"r29020_empty", CAMPID, {{CAMPID, ""}}, 29020, {}, {}, kCommaSeparated,
         "This field must be completed."},
        {"r29020_blank_fixed_length", CAMPID, {{CAMPID, " "}}, 29020, {}, {}, kFixedLength},
        {"r29412_empty_when_29020_ignored", CAMPID, {{CAMPID, ""}}, 29412, {}, {29020}},
        {"r29412_zero", CAMPID, {{CAMPID, "0"}}, 29412},
        {"r29412_small_letter", CAMPID, {{CAMPID, "a"}}, 29412},
        {"r29412_two_characters", CAMPID, {{CAMPID, "AB"}}, 29412},
        {"r29412_before_A", CAMPID, {{CAMPID, "@"}}, 29412},
        {"r29412_after_Z", CAMPID, {{CAMPID, "["}}, 29412},
        {"r29412_after_9", CAMPID, {{CAMPID, ":"}}, 29412},
        {"r29412_blank", CAMPID, {{CAMPID, " "}}, 29412},
        {"r29412_Z", CAMPID, {{CAMPID, "Z"}}, 0},
        {"r29412_1", CAMPID, {{CAMPID, "1"}}, 0},
        {"r29412_9", CAMPID, {{CAMPID, "9"}}, 0},
    });
}

TEST_F(ContractRules, Staffid) {
    check_cases({
        {"r29021_xx_passes", STAFFID, {{STAFFID, "XX10011234561"}}, 0},
        {"r29022_00nn_passes", STAFFID, {{STAFFID, "0000120000014"}}, 0},
        {"r29022_code_3001", STAFFID, {{STAFFID, "0030011234567"}}, 0},
        {"r29022_code_1208", STAFFID, {{STAFFID, "0012081234562"}}, 0},
        {"r29021_one_x", STAFFID, {{STAFFID, "X010011234561"}}, 29021},
        {"r29021_letters", STAFFID, {{STAFFID, "AB10011234561"}}, 29021},
        {"r29021_empty", STAFFID, {{STAFFID, ""}}, 29021},
        {"r29022_code_1005", STAFFID, {{STAFFID, "0010051234569"}}, 29022},
        {"r29022_code_3000", STAFFID, {{STAFFID, "0030001234567"}}, 29022},
        {"r29022_00_then_letter", STAFFID, {{STAFFID, "00001A1234561"}}, 29022},
        {"r29023_letter_in_12", STAFFID, {{STAFFID, "00100112345A1"}}, 29023},
        {"r29023_short_value", STAFFID, {{STAFFID, "00100112345"}}, 29023},
        {"r29024_wrong_check_digit", STAFFID, {{STAFFID, "0010011234560"}}, 29024},
        {"r29024_twelve_characters", STAFFID, {{STAFFID, "001001123456"}}, 29024},
        {"r29024_twelve_characters_fixed_length", STAFFID, {{STAFFID, "001001123456"}}, 29024,
         {}, {}, kFixedLength},
        // The check digit is tested on the text cut to 13 characters.
        {"r29024_tests_the_text_cut_to_13", STAFFID, {{STAFFID, "00100112345619"}}, 0},
        {"r29025_all_zeros", STAFFID, {{STAFFID, "0000000000000"}}, 29025, {}, {},
         kCommaSeparated, "This field must not contain all zeros."},
        // Ignoring 29021 leaves "AB" to the check-digit test, which refuses it.
        {"r29021_ignored_goes_on_to_29024", STAFFID, {{STAFFID, "AB10011234561"}}, 29024, {},
         {29021}},
        {"r29024_ignored", STAFFID, {{STAFFID, "0010011234560"}}, 0, {}, {29024}},
        // Thirteen characters of the common shape are read in one pass; these
        // keep that pass to the answers of the tests one by one.
        {"r29024_xx_wrong_check_digit", STAFFID, {{STAFFID, "XX10011234562"}}, 29024},
        {"r29022_xx_then_00nn", STAFFID, {{STAFFID, "XX00120000014"}}, 0},
        {"r29022_code_1209", STAFFID, {{STAFFID, "0012091234569"}}, 29022},
        {"r29022_ignored_goes_on_to_29024", STAFFID, {{STAFFID, "0010051234560"}}, 29024, {},
         {29022}},
        {"r29022_ignored_rest_passes", STAFFID, {{STAFFID, "0010051234569"}}, 0, {}, {29022}},
        {"r29025_ignored", STAFFID, {{STAFFID, "0000000000000"}}, 0, {}, {29025}},
        // All zeros is found from the two words of the common pass: a one in
        // either word alone, or "XX" in front, is not all zeros.
        {"r29025_xx_then_zeros", STAFFID, {{STAFFID, "XX00000000000"}}, 0},
        {"r29025_one_in_13", STAFFID, {{STAFFID, "0000000000001"}}, 0, {}, {29024}},
        {"r29025_one_in_1", STAFFID, {{STAFFID, "1000000000000"}}, 0, {}, {29024}},
        {"r29021_lower_case_xx", STAFFID, {{STAFFID, "xx10011234561"}}, 29021},
        {"r29021_x_then_digit", STAFFID, {{STAFFID, "X110011234561"}}, 29021},
        {"r29024_blank_check_digit", STAFFID, {{STAFFID, "001001123456 "}}, 29024},
        {"r29023_blank_in_7", STAFFID, {{STAFFID, "001001 234561"}}, 29023},
        // All nines: the largest weighted sum, 540, needs a check digit of 0.
        {"r29024_all_nines", STAFFID, {{STAFFID, "9999999999999"}}, 29024, {}, {29022}},
        {"r29024_nines_then_0", STAFFID, {{STAFFID, "9999999999990"}}, 0, {}, {29022}},
    });
}

// The check digit of the common thirteen-character shape is worked out in
// words; it must answer as the general test (has_valid_check_digit) does, for
// every last character after many first twelve, with "XX" in front or not.
TEST_F(ContractRules, StaffidCheckDigitMatchesGeneralTest) {
    uint64_t seed = 12345;
    for (int n = 0; n < 400; ++n) {
        char value[14] = {};
        for (int i = 0; i < 12; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            value[i] = static_cast<char>('0' + (seed >> 33) % 10);
        }
        if (n % 4 == 0) value[0] = value[1] = 'X';
        if (n == 1) std::snprintf(value, sizeof value, "999999999999");  // the largest sum
        for (char last = '0'; last <= '9'; ++last) {
            value[12] = last;
            SCOPED_TRACE(value);
            RuleCase c{"", STAFFID, {{STAFFID, value}}, 0, {}, {29021, 29022, 29023, 29025}};
            const unsigned got = run_rule(c);
            ASSERT_EQ(got, has_valid_check_digit(STAFFID) ? 0u : 29024u);
        }
    }
}

TEST_F(ContractRules, Contid) {
    check_cases({
        {"r29026_21_characters_not_cut", CONTID, {{CONTID, "123456789012345678901"}}, 29026},
        {"r29026_20_characters", CONTID, {{CONTID, "12345678901234567890"}}, 0},
        {"r29026_empty", CONTID, {{CONTID, ""}}, 29026},
        {"r29026_tab", CONTID, {{CONTID, "A\tB"}}, 29026},
        {"r29096_71940_contid_2", CONTID, {{RECID, "71940"}, {CONTID, "2"}}, 29096},
        {"r29096_71940_contid_1", CONTID, {{RECID, "71940"}, {CONTID, "1"}}, 0},
        {"r29026_ignored_goes_on_to_29096", CONTID, {{RECID, "71940"}, {CONTID, ""}}, 29096, {},
         {29026}},
    });
}

}  // namespace contract_test
