// Person rules of RECID, INSTID and STAFFID, and the whole valid line in
// comma-separated and fixed-length form.
#include "person_fixture.h"

namespace {

// The cases below change single fields of this base line, so a rule broken here would make their
// expected answers meaningless.
TEST_F(PersonRules, valid_base_line_breaks_no_rule) {
    const std::string line = make_line({});
    for (int field = 0; field < 23; ++field) {
        SCOPED_TRACE(record.field_table[field].name);
        EXPECT_EQ(run_rule(field, line), 0u);
    }
}

TEST_F(PersonRules, fixed_length_line_splits_by_positions) {
    // Widths of the 23 fields, from RECID (characters 1-5) to TOTSAL (82-88).
    const int widths[23] = {5, 4, 13, 8, 1, 4, 2, 1, 1, 1, 8, 2, 4, 2, 4, 4, 2, 1, 8, 2, 1, 3, 7};
    std::string line;
    int start = 0;
    for (int i = 0; i < 23; ++i) {
        // Each start offset must equal the sum of the widths before it: PREVEMP, after eleven
        // fields, starts at 48.
        EXPECT_EQ(record.field_table[i].start_offset, start) << record.field_table[i].name;
        std::string value = kBaseLine[i];
        // Pads a short value with blanks to its full width; without this every later field would
        // shift left.
        value.resize(widths[i], ' ');
        line += value;
        start += widths[i];
    }
    ASSERT_EQ(line.size(), 88u);
    // PREVEMP "1" followed by a blank: trimmed to "1", so 28979 must see "1".
    line[48] = '1';
    line[49] = ' ';
    // Must be set before the load, which splits the line by it.
    settings.input_type = kFixedLength;
    EXPECT_EQ(load_current_line(line), 23);
    EXPECT_EQ(field_value_view(TOTSAL), "9999999");
    EXPECT_EQ(field_value_view(STAFFID), "XX10010000011");
    EXPECT_EQ(field_value_view(PREVEMP), "1");
    for (int field = 0; field < 23; ++field) {
        SCOPED_TRACE(record.field_table[field].name);
        // The rule functions take no argument and are called directly here, so the current field
        // is set by hand.
        run.current_field_index = field;
        EXPECT_EQ(record.field_table[field].rule_function(), field == PREVEMP ? 28979u : 0u);
    }
}

TEST_F(PersonRules, recid_and_instid) {
    // The last list of a case names the ignored rules. The blank in "71030 " counts in
    // comma-separated input, unlike the fixed-length padding above.
    check_cases(RECID, {
        {"r29002_71040", {{RECID, "71040"}}, 29002, {}, {}},
        {"r29002_71030_with_blank", {{RECID, "71030 "}}, 29002, {}, {}},
        {"r29002_ignored", {{RECID, "71040"}}, 0, {}, {29002}},
    });
    check_cases(INSTID, {
        {"r29003_not_listed", {{INSTID, "0002"}}, 29003, {}, {}},
        {"r29003_prefix_of_entry", {{INSTID, "000"}}, 29003, {}, {}},
    });
}

// For XX10010000011 the X's add nothing: 1*7 + 1*3 + 1*9 = 19, and 1 more reaches 20, so the check
// digit is 1. XX30000000017 sums to 30 and so has a wrong check digit too, but 29005 is expected:
// the code is judged before the check digit.
TEST_F(PersonRules, staffid) {
    // Check digits worked out by hand with the weights 1 3 7 9 1 3 7 9 1 3 7 9.
    check_cases(STAFFID, {
        {"r29007_wrong_check_digit", {{STAFFID, "XX10010000012"}}, 29007, {}, {}},
        {"r29004_one_x", {{STAFFID, "X110010000011"}}, 29004, {}, {}},
        {"r29004_lower_case_xx", {{STAFFID, "xx10010000011"}}, 29004, {}, {}},
        {"r29006_before_check_digit", {{STAFFID, "0000000X00000"}}, 29006, {}, {}},
        {"r29008_all_zeroes", {{STAFFID, "0000000000000"}}, 29008, {}, {}},
        {"r29005_code_1005", {{STAFFID, "XX10050000011"}}, 29005, {}, {}},
        {"r29005_code_3000", {{STAFFID, "XX30000000017"}}, 29005, {}, {}},
        {"r29005_code_3001", {{STAFFID, "XX30010000017"}}, 0, {}, {}},
        {"r29005_code_1208", {{STAFFID, "XX12080000012"}}, 0, {}, {}},
        {"r29005_00_and_digits", {{STAFFID, "XX00120000014"}}, 0, {}, {}},
        {"r29005_00_and_letter", {{STAFFID, "XX001A0000014"}}, 29005, {}, {}},
        {"r29007_after_ignored_29004", {{STAFFID, "AB10010000011"}}, 29007, {}, {29004}},
        {"r29007_short_value", {{STAFFID, "XX1001000001"}}, 29007, {}, {}},
    });
    // Run again alone, because run keeps the text of the latest broken rule and the table ended on
    // 29007.
    run_rule(STAFFID, make_line({{STAFFID, "0000000000000"}}));
    EXPECT_STREQ(run.english_text, "This field must not contain all zeroes.");
}

}  // namespace
