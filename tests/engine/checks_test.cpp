// Tests of the value checks on the fields of the test record: ignored rules,
// lists, code tables, numeric and decimal ranges, real numbers, equality,
// printable lengths, patterns, character classes, the STAFFID check digit and
// field applicability.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>
#include <string_view>
#include <utility>

#include "engine/checks/checks.h"
#include "engine/input/field_access.h"
#include "engine/lists/code_lists.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "test_record.h"

namespace {

using namespace test_record;

// Makes a line whose columns hold the given values (all others empty) the
// current line.  Separated by commas, or by tabs when a value holds a comma.
void put_fields(std::initializer_list<std::pair<int, std::string_view>> values) {
    // Columns without a given value stay empty strings, so the line has kFields columns whatever
    // the test sets.
    std::string columns[kFields];
    bool has_comma = false;
    // A field given twice keeps its last value. One comma in a value switches the whole line to
    // tabs, so a value with a tab, such as "a\tb", arrives whole only when no value in the same
    // call holds a comma.
    for (const auto& [field, value] : values) {
        columns[field] = value;
        has_comma = has_comma || value.find(',') != std::string_view::npos;
    }
    const char separator = has_comma ? '\t' : ',';
    // Set before the line is loaded, so that it is cut at the separator it is built with.
    settings.input_type = has_comma ? kTabSeparated : kCommaSeparated;
    // The first column goes in without a separator. The loop puts one in front of each later
    // column, so empty columns keep their place and later fields do not shift.
    std::string line = columns[0];
    for (int i = 1; i < kFields; ++i) line += separator + columns[i];
    load_current_line(line);
}

// Builds a whole new line, so a field set by an earlier call is empty again. Tests that need two
// fields filled at once must use put_fields.
void put_field(int field, std::string_view value) { put_fields({{field, value}}); }

// The checks read global state: the settings, the value lists of the fields and the code lists.
// The fixture puts these back around each test, so no test may count on what another one set.
class Checks : public ::testing::Test {
protected:
    // Does not touch record.field_table or the current line. A test that swaps the table must put
    // it back itself, and a test must load its own line before it reads a field.
    void SetUp() override {
        settings = Settings{};
        // Empties the valid entries of every field in the record, so a test may fill any of them
        // without cleaning up.
        for (int i = 0; i < record.field_count; ++i) reset_value_list(valid_entries_of(i));
        reset_value_list(code_lists.subjcode);
    }
    // The same reset runs after the test too, so settings and entries from the last test here do
    // not reach tests outside this fixture.
    void TearDown() override { SetUp(); }
};

TEST_F(Checks, RuleIgnored) {
    EXPECT_EQ(rule_ignored(29035), 0);
    EXPECT_EQ(rule_ignored(0), 0);
    // The larger number comes first on purpose of the check: the answer must not depend on the
    // ignored rules being in ascending order.
    settings.ignored_rules[0] = 29094;
    settings.ignored_rules[1] = 29035;
    // The count says how many slots are in use. Without it the two numbers above would not be on
    // the list.
    settings.ignored_rule_count = 2;
    EXPECT_EQ(rule_ignored(29035), 1);
    EXPECT_EQ(rule_ignored(29094), 1);
    EXPECT_EQ(rule_ignored(29036), 0);
    EXPECT_EQ(rule_ignored(0), 0);  // unused slots hold 0 but are not on the list
}

// First tries a list of its own, then the same look-up through a field's valid entries and through
// the subject codes. A match needs the same length, the same characters and the same case.
TEST_F(Checks, ValueListsMatchWholeTexts) {
    ValueList list;
    EXPECT_EQ(in_value_list(list, ""), 0);  // empty list
    EXPECT_EQ(in_value_list(list, "AB"), 0);
    append_to_list(list, "AB");
    append_to_list(list, "");
    EXPECT_EQ(in_value_list(list, "AB"), 1);
    EXPECT_EQ(in_value_list(list, "A"), 0);    // no prefixes
    EXPECT_EQ(in_value_list(list, "ABC"), 0);
    EXPECT_EQ(in_value_list(list, "ab"), 0);   // case significant
    EXPECT_EQ(in_value_list(list, ""), 1);     // an empty entry matches the empty text
    // This list is local and not one the fixture resets, so it is emptied here.
    reset_value_list(list);

    append_to_list(valid_entries_of(TERMS), "1");
    append_to_list(valid_entries_of(TERMS), "2");
    put_field(TERMS, "2");
    EXPECT_EQ(is_valid_entry(TERMS), 1);
    put_field(TERMS, "3");
    EXPECT_EQ(is_valid_entry(TERMS), 0);
    // The whole value counts, not the field's width.
    put_field(TERMS, "12");
    // "1" is an entry and TERMS is one character wide, so a look-up that cut the value to the
    // width would wrongly answer 1.
    EXPECT_EQ(is_valid_entry(TERMS), 0);
    EXPECT_EQ(is_valid_entry(GRADE), 0);  // a field with no entries

    append_to_list(code_lists.subjcode, "100001");
    EXPECT_EQ(is_subjcode("100001"), 1);
    // "10000" is the listed code less its last character, so a prefix match would show here.
    EXPECT_EQ(is_subjcode("10000"), 0);
    put_field(CONTID, "100001");
    EXPECT_EQ(field_is_subjcode(CONTID), 1);
    put_field(CONTID, "100002");
    EXPECT_EQ(field_is_subjcode(CONTID), 0);
}

// Values of 1 to 8 characters are packed into a word for the look-up; values
// of every length must answer as the list does.
TEST_F(Checks, ValidEntriesOfEveryLength) {
    const std::string all = "ABCDEFGHIJ";
    ValueList& entries = valid_entries_of(CONTID);
    // Lists the first 1, 3, 5, 7 and 9 letters. Each value of 2, 4, 6 or 8 letters then lies
    // between two entries, one a letter shorter and one a letter longer, so comparing too few
    // characters gives a wrong answer.
    for (size_t n = 1; n <= 9; n += 2) append_to_list(entries, all.substr(0, n).c_str());
    // Length 0 covers the empty value, which is not listed, and 9 and 10 cover values too long for
    // the packed word.
    for (size_t n = 0; n <= 10; ++n) {
        const std::string value = all.substr(0, n);
        SCOPED_TRACE(value);
        put_field(CONTID, value);
        EXPECT_EQ(is_valid_entry(CONTID), n % 2 == 1 && n <= 9 ? 1 : 0);
        // The field look-up must also agree with the plain list search on the same entries, not
        // only with the worked-out answer.
        EXPECT_EQ(is_valid_entry(CONTID), in_value_list(entries, value));
    }
}

// A list emptied and filled again, by the appender or by hand (no index: the
// first look-up builds it), is searched as it stands now.
TEST_F(Checks, ValidEntriesFollowARefilledList) {
    ValueList& list = valid_entries_of(TERMS);
    append_to_list(list, "1");
    append_to_list(list, "2");
    put_field(TERMS, "1");
    EXPECT_TRUE(is_valid_entry(TERMS));
    // The same count and the same last text, other entries.
    reset_value_list(list);
    // The list was "1", "2" and is now "3", "2". An index kept because the count or the last text
    // looks unchanged would still find "1".
    append_to_list(list, "3");
    append_to_list(list, "2");
    EXPECT_FALSE(is_valid_entry(TERMS));
    // Appends after a look-up has already run, so the new entry must be found even though the list
    // was searched before it came in.
    append_to_list(list, "1");
    EXPECT_TRUE(is_valid_entry(TERMS));
    // A list filled without the appender (no index) is indexed by its first
    // look-up.
    const char* texts[] = {"7", "1"};
    // Keeps the entries and the index of the list built by the appender, so that both can go back
    // at the end of the test.
    const ValueList kept = list;
    auto fill_by_hand = [&] {
        // On the first call the index still belongs to the kept list and must not be freed, since
        // it is put back later. On the second call it is the one built by the look-up in between,
        // which nothing else holds.
        if (list.index != kept.index) text_set_free(list.index);  // built by the last look-up
        // Clears the index along with the rest, so the next look-up has to build a new one.
        list = ValueList{};
        // Points at a local array, so the kept list must be back in place before the test returns:
        // TearDown resets this list after the array is gone.
        list.entries = texts;
        list.count = 2;
    };
    fill_by_hand();
    EXPECT_TRUE(is_valid_entry(TERMS));
    // The array and the count stay the same and only the text changes, so an index reused because
    // the pointer matches would still find "1".
    texts[1] = "8";
    fill_by_hand();
    EXPECT_FALSE(is_valid_entry(TERMS));
    // Frees the index made by the last look-up before the assignment below overwrites the only
    // pointer to it.
    text_set_free(list.index);
    list = kept;
}

TEST_F(Checks, CodeTables) {
    // Codes after the first empty slot are not part of the table.
    static constexpr char slots[][6] = {"AB", "ABCDE", "", "CD", ""};
    static const CodeTable table{slots, {nullptr}};  // static: its index lives as long as it
    EXPECT_EQ(in_code_table("AB", table), 1);
    EXPECT_EQ(in_code_table("ABCDE", table), 1);
    EXPECT_EQ(in_code_table("CD", table), 0);
    EXPECT_EQ(in_code_table("", table), 0);
    static constexpr char no_slots[][6] = {""};
    // The first slot is already empty, so this table has no codes. The empty text must not match
    // the slot that ends it.
    static const CodeTable empty{no_slots, {nullptr}};
    EXPECT_EQ(in_code_table("", empty), 0);
    EXPECT_EQ(in_code_table("AB", empty), 0);
}

// One row for three tests, which read the bounds differently: as whole numbers, as tenths, or as
// lengths in characters. Both bounds are inclusive.
struct RangeCase {
    const char* name;
    int field;
    const char* value;
    uint32_t low;
    uint32_t high;
    int expected;
};

// The value must fill the field's width with digits and then lie within the bounds. GRADE is two
// wide, so "7" and "007" fail where "07" passes. STAFFID is wide enough for numbers past 32 bits,
// which must fail and not wrap round to a small number.
TEST_F(Checks, NumericInRange) {
    const RangeCase cases[] = {
        {"short_value_fails", GRADE, "7", 0, 99, 0},
        {"padded_value_passes", GRADE, "07", 0, 99, 1},
        {"sign_is_no_digit", GRADE, "+1", 0, 99, 0},
        {"leading_blank", GRADE, " 1", 0, 99, 0},
        {"trailing_blank", GRADE, "1 ", 0, 99, 0},
        {"too_long", GRADE, "007", 0, 99, 0},
        {"empty", GRADE, "", 0, 99, 0},
        {"byte_above_127", GRADE, "1\xB9", 0, 99, 0},
        {"below_low", GRADE, "09", 10, 50, 0},
        {"at_low", GRADE, "10", 10, 50, 1},
        {"at_high", GRADE, "50", 10, 50, 1},
        {"above_high", GRADE, "51", 10, 50, 0},
        {"largest_32_bit", STAFFID, "0004294967295", 0, UINT32_MAX, 1},
        {"beyond_32_bits", STAFFID, "0004294967296", 0, UINT32_MAX, 0},
        {"far_beyond_32_bits", STAFFID, "9999999999999", 0, UINT32_MAX, 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(c.field, c.value);
        EXPECT_EQ(is_numeric_in_range(c.field, c.low, c.high), c.expected);
    }

    // Fixed-length input: the trailing blank is trimmed, leaving "1".
    settings.input_type = kFixedLength;
    std::string line(kRecordLength, ' ');
    // GRADE takes the two characters from offset 57, counted from 0.
    line.replace(57, 2, "1 ");  // GRADE
    load_current_line(line);
    EXPECT_EQ(is_numeric_in_range(GRADE, 0, 99), 0);
    line.replace(57, 2, "07");
    load_current_line(line);
    EXPECT_EQ(is_numeric_in_range(GRADE, 0, 99), 1);
}

// The bounds are in tenths: "012.5" counts as 125, so it passes with a low bound of 125 and fails
// with 126. The form is fixed at three digits, a point and one digit, so "12.5" fails although its
// number is in range.
TEST_F(Checks, DecimalInRange) {
    const RangeCase cases[] = {
        {"zero_below_low", CONFTE, "000.0", 1, 1000, 0},
        {"lowest", CONFTE, "000.1", 1, 1000, 1},
        {"highest", CONFTE, "100.0", 1, 1000, 1},
        {"above_high", CONFTE, "100.1", 1, 1000, 0},
        {"two_digit_whole_part", CONFTE, "12.5", 1, 1000, 0},
        {"comma_for_point", CONFTE, "012,5", 1, 1000, 0},
        {"tenths_at_low", CONFTE, "012.5", 125, 1000, 1},
        {"tenths_below_low", CONFTE, "012.5", 126, 1000, 0},
        {"six_characters", CONFTE, "0012.5", 1, 1000, 0},
        {"letter_for_tenth", CONFTE, "012.x", 1, 1000, 0},
        {"blank_digit", CONFTE, " 12.5", 1, 1000, 0},
        {"empty", CONFTE, "", 0, 1000, 0},
        // Five characters whatever the field's width.
        {"width_ignored", GRADE, "999.9", 0, 9999, 1},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(c.field, c.value);
        EXPECT_EQ(is_decimal_in_range(c.field, c.low, c.high), c.expected);
    }
}

// field_tenths reads the five bytes as one word; every byte value in every
// position must answer as the plain form "digit digit digit . digit" does.
TEST_F(Checks, TenthsOfEveryByte) {
    // The comma operator loads the line before the field is read. The inner parentheses make both
    // calls one macro argument.
    EXPECT_EQ((put_field(CONFTE, "000.0"), field_tenths(CONFTE)), 0);
    EXPECT_EQ((put_field(CONFTE, "100.0"), field_tenths(CONFTE)), 1000);
    EXPECT_EQ((put_field(CONFTE, "999.9"), field_tenths(CONFTE)), 9999);
    EXPECT_EQ((put_field(CONFTE, "012.5"), field_tenths(CONFTE)), 125);
    // The answer -1 marks a value not in the form, since 0 is the valid answer for "000.0".
    EXPECT_EQ((put_field(CONFTE, "100.00"), field_tenths(CONFTE)), -1);
    EXPECT_EQ((put_field(CONFTE, "01234"), field_tenths(CONFTE)), -1);
    EXPECT_EQ((put_field(CONFTE, ""), field_tenths(CONFTE)), -1);
    for (int position = 0; position < 5; ++position) {
        // Starts at 1, so the NUL byte is not tried.
        for (int b = 1; b < 256; ++b) {
            if (b == '"' || b == '\n' || b == '\r') continue;  // would end the field or line
            std::string value = "012.5";
            value[static_cast<size_t>(position)] = static_cast<char>(b);
            const bool digit = b >= '0' && b <= '9';
            const bool fits = position == 3 ? b == '.' : digit;
            int expected = -1;
            // Works the number out from the changed text. With "7" in position 0 the value is
            // "712.5" and the answer 7000 + 100 + 20 + 5 = 7125.
            if (fits) expected = (value[0] - '0') * 1000 + (value[1] - '0') * 100 + (value[2] - '0') * 10 + (value[4] - '0');
            SCOPED_TRACE(position);
            SCOPED_TRACE(b);
            put_field(CONFTE, value);
            // Stops at the first wrong answer, so one fault does not print a failure for each of
            // the many byte values.
            ASSERT_EQ(field_tenths(CONFTE), expected);
        }
    }
}

// Reads the number at the front of the value and ignores what follows. A value with no number in
// front gives 0, and so do "inf", "nan" and "0x1A", forms that the C library's strtod would
// accept. TAIL cuts "12345678" to five characters, hence 12345.
TEST_F(Checks, RealNumbers) {
    struct Case {
        const char* name;
        const char* value;
        double expected;
    };
    const Case cases[] = {
        {"plain", "050.2", 50.2},
        {"placeholder", "XXXXX", 0.0},
        {"blank", "", 0.0},
        {"leading_blank", " 12.5", 12.5},
        {"negative", "-3.5", -3.5},
        {"exponent", "1e2", 100.0},
        {"exponent_without_digits", "1e+", 1.0},
        {"trailing_letters", "12abc", 12.0},
        {"point_first", ".5", 0.5},
        {"point_last", "5.", 5.0},
        {"no_infinity", "inf", 0.0},
        {"no_nan", "nan", 0.0},
        {"no_hex", "0x1A", 0.0},
        {"cut_to_width", "12345678", 12345.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(TAIL, c.value);
        EXPECT_DOUBLE_EQ(field_real_number(TAIL), c.expected);
    }
}

// Checks how a text is split into its parts before any conversion. An exponent without digits is
// left out of the number: "1e-x" yields "1" with exponent 0.
TEST_F(Checks, WrittenNumbers) {
    struct Case {
        std::string_view text;
        // Includes the blanks and the sign in front, so it is always the beginning of the text
        // when a number is found.
        std::string_view number;  // as written, empty: no number in front
        bool negative;
        std::string_view whole;
        std::string_view fraction;
        // Held at 999999 for longer exponents, while the number's text still covers all their
        // digits.
        int exponent;
    };
    const Case cases[] = {
        {"  -12.5e3xyz", "  -12.5e3", true, "12", "5", 3},
        {"+7", "+7", false, "7", "", 0},
        {"1.5E-2", "1.5E-2", false, "1", "5", -2},
        {".25", ".25", false, "", "25", 0},
        {"3.", "3.", false, "3", "", 0},
        {"1e", "1", false, "1", "", 0},
        {"1e-x", "1", false, "1", "", 0},
        {"0x10", "0", false, "0", "", 0},
        {"1e999999999", "1e999999999", false, "1", "", 999999},  // held at six digits
        {"abc", "", false, "", "", 0},
        {"-", "", false, "", "", 0},
        {" .", "", false, "", "", 0},
        {"", "", false, "", "", 0},
        {"\xB2" "1", "", false, "", "", 0},  // a byte above 127 is no digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const WrittenNumber n = read_written_number(c.text);
        EXPECT_EQ(n.text, c.number);
        EXPECT_EQ(n.negative, c.negative);
        EXPECT_EQ(n.whole, c.whole);
        EXPECT_EQ(n.fraction, c.fraction);
        EXPECT_EQ(n.exponent, c.exponent);
    }
}

// Flag 0 ignores the case of A to Z, flag 1 compares exactly, and the flags 2 and -1 give 0 even
// for equal texts. The pairs "[" and "{", "@" and "`", and the bytes E9 and C9 differ by 32, just
// as "a" and "A" do, so folding by that bit alone would wrongly match them.
TEST_F(Checks, ValueEquals) {
    struct Case {
        const char* name;
        const char* value;
        const char* text;
        int exact;
        int expected;
    };
    const Case cases[] = {
        {"case_ignored", "abc", "ABC", 0, 1},
        {"case_kept", "abc", "ABC", 1, 0},
        {"exact_equal", "abc", "abc", 1, 1},
        {"bad_exact_flag", "abc", "abc", 2, 0},
        {"negative_exact_flag", "abc", "abc", -1, 0},
        {"prefix", "ab", "abc", 0, 0},
        {"high_bytes_not_folded", "\xE9", "\xC9", 0, 0},
        {"high_bytes_unchanged", "\xE9t\xE9", "\xE9T\xE9", 0, 1},
        {"only_letters_folded", "[", "{", 0, 0},
        {"only_letters_folded_2", "@", "`", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(CONTID, c.value);
        EXPECT_EQ(value_equals(CONTID, c.text, c.exact), c.expected);
    }
    put_field(CONTID, "");
    EXPECT_EQ(is_empty(CONTID), 1);
    // A blank is content: comma-separated values are not trimmed before this test.
    put_field(CONTID, " ");
    EXPECT_EQ(is_empty(CONTID), 0);
}

// Here low and high are the shortest and longest length allowed. An empty value therefore passes
// with a minimum of 0 and fails with 1.
TEST_F(Checks, PrintableLength) {
    const RangeCase cases[] = {
        {"in_range", CONTID, "abc", 1, 3, 1},
        {"too_long", CONTID, "abcd", 1, 3, 0},
        {"too_short", CONTID, "a", 2, 3, 0},
        {"empty_with_min_0", CONTID, "", 0, 5, 1},
        {"empty_with_min_1", CONTID, "", 1, 5, 0},
        {"del_127_passes", CONTID, "a\x7F", 0, 20, 1},
        {"blank_32_passes", CONTID, " ", 0, 20, 1},
        {"tab_fails", CONTID, "a\tb", 0, 20, 0},
        {"unit_separator_31_fails", CONTID, "\x1F", 0, 20, 0},
        {"byte_128_fails", CONTID, "\x80", 0, 20, 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(c.field, c.value);
        EXPECT_EQ(is_printable_length(c.field, c.low, c.high), c.expected);
    }
}

// The value is read eight bytes at a time: every byte value, in every position
// of values of several lengths, must answer as the plain test of 32 to 127
// does (the bytes after the value, here a NUL and the next field, not counted).
TEST_F(Checks, PrintableLengthOfEveryByte) {
    // Lengths just below, at and just above 8 and 16 try values that end before, on and after the
    // border of an eight-byte step.
    for (size_t length : {1, 7, 8, 9, 15, 16, 17, 20}) {
        for (size_t position = 0; position < length; ++position) {
            for (int b = 1; b < 256; ++b) {
                if (b == '"' || b == '\n' || b == '\r') continue;  // would end the field or line
                std::string value = std::string("ABCDEFGHIJKLMNOPQRST").substr(0, length);
                value[position] = static_cast<char>(b);
                SCOPED_TRACE(length);
                SCOPED_TRACE(position);
                SCOPED_TRACE(b);
                // The next field begins with 01 and 80, both outside 32 to 127. If bytes past the
                // end of the value were counted, a printable value would fail.
                put_fields({{CONTID, value}, {CONTID + 1, "\x01\x80"}});
                ASSERT_EQ(is_printable_length(CONTID, 1, 20), b >= 32 && b <= 127 ? 1 : 0);
            }
        }
    }
}

// In a pattern n stands for a digit, C for a letter, A for either and w for white space; "?" or a
// backslash makes the next character a literal. The text must be as long as the pattern less its
// "?" and backslashes: "nn?/nn?/nnnn" has 12 characters, two of them "?", so it takes 10. By the
// same count "n\\n" takes 2 characters, so "1\" matches and the last n is not reached.
TEST_F(Checks, Patterns) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view pattern;
        int expected;
    };
    const Case cases[] = {
        {"date_slashes", "12/07/2006", "nn?/nn?/nnnn", 1},
        {"date_dashes_against_slashes", "12-07-2006", "nn?/nn?/nnnn", 0},
        {"short_date_wrong_length", "1/7/2006", "nn?/nn?/nnnn", 0},
        {"short_date", "1/7/2006", "n?/n?/nnnn", 1},
        {"unescaped_literal_fails", "1x", "nx", 0},
        {"unescaped_literal_fails_2", "12", "nx", 0},
        {"question_mark_literal", "1x", "n?x", 1},
        {"backslash_literal", "1x", "n\\x", 1},
        {"literal_mismatch", "1y", "n?x", 0},
        // Every "?" and backslash is counted, even one that is a literal.
        {"literal_question_mark_counted", "?", "??", 0},
        {"literal_question_mark_empty_text", "", "??", 1},
        {"literal_backslash_counted", "\\", "\\\\", 0},
        {"literal_backslash_in_longer_pattern", "1\\", "n\\\\n", 1},
        {"plain_slash_accepts_nothing", "12/07/2006", "nn/nn/nnnn", 0},
        {"empty_both", "", "", 1},
        {"text_longer", "a", "", 0},
        {"text_shorter", "", "n", 0},
        {"letter_digits", "A12", "Cnn", 1},
        {"digit_for_letter", "112", "Cnn", 0},
        {"letters_or_digits", "a1Z", "AAA", 1},
        {"blank_for_alnum", "a b", "AAA", 0},
        {"white_space_blank", "a b", "AwA", 1},
        {"white_space_tab", "a\tb", "AwA", 1},
        {"high_byte_no_letter", "\xC9", "C", 0},
        {"high_byte_no_digit", "\xB2", "n", 0},
        {"high_byte_no_white", "\xA0", "w", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matches_pattern(c.text, c.pattern), c.expected);
    }
    // The field form must answer as the text form does for the same value.
    put_field(CONTID, "A12");
    EXPECT_EQ(field_matches_pattern(CONTID, "Cnn"), 1);
    EXPECT_EQ(field_matches_pattern(CONTID, "nnn"), 0);
}

// Only the part of the stretch that lies inside the value is tested. When nothing of it does,
// because the value is empty, the position is past the end or the length is 0, the answer is 1.
TEST_F(Checks, CharacterClasses) {
    struct Case {
        const char* name;
        const char* value;
        // Counted from 0: position 2 of "12A" is the "A".
        int position;
        int length;
        // Compared with its case: "alpha" is not "Alpha" and falls to the rule for unknown names,
        // which works as List9 does.
        const char* class_name;
        int expected;
    };
    const Case cases[] = {
        {"alpha_letter_at_2", "12A", 2, 1, "Alpha", 1},
        {"alpha_digit_at_2", "123", 2, 1, "Alpha", 0},
        {"alpha_beyond_end", "12", 2, 1, "Alpha", 1},
        {"alpha_far_beyond_end", "12", 7, 3, "Alpha", 1},
        {"empty_value", "", 0, 5, "Alpha", 1},
        {"length_zero", "123", 0, 0, "Alpha", 1},
        {"stretch_ends_at_value_end", "AB", 0, 10, "Alpha", 1},
        {"only_the_stretch", "1AB2", 1, 2, "Alpha", 1},
        {"stretch_reaches_digit", "1AB2", 1, 3, "Alpha", 0},
        {"alpha_high_byte", "\xC9", 0, 1, "Alpha", 0},
        {"alpha9_nine", "AB9", 0, 3, "Alpha9", 1},
        {"alpha9_eight", "AB8", 0, 3, "Alpha9", 0},
        {"alphanum", "aZ09", 0, 4, "AlphaNum", 1},
        {"alphanum_blank", "a 1", 0, 3, "AlphaNum", 0},
        {"alphanumsp_blank", "a 1", 0, 3, "AlphaNumSp", 1},
        {"alphanumsp_tab", "a\t1", 0, 3, "AlphaNumSp", 0},
        // No valid entries: List and List9 accept letters only.
        {"list_no_entries_letters", "AB", 0, 2, "List", 1},
        {"list9_no_entries_nine", "AB9", 0, 3, "List9", 0},
        {"other_name_as_list9", "A9", 0, 2, "alpha", 0},
        {"other_name_letters", "AB", 0, 2, "alpha", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(CONTID, c.value);
        EXPECT_EQ(chars_in_class(CONTID, c.position, c.length, c.class_name), c.expected);
    }
}

TEST_F(Checks, CharacterClassesFromValidEntries) {
    ValueList& entries = valid_entries_of(CONTID);
    // The apostrophe is the second character of its entry, so the look-up has to consider more
    // than the first character of each one.
    append_to_list(entries, "O'");
    append_to_list(entries, "-");
    append_to_list(entries, "\xE9");
    struct Case {
        const char* name;
        const char* value;
        const char* class_name;
        int expected;
    };
    const Case cases[] = {
        {"list_listed_marks", "O'Neil-Smith", "List", 1},
        {"list_blank_not_listed", "O'Neil Smith", "List", 0},
        {"list_nine_not_listed", "Neil9", "List", 0},
        {"list_high_byte_listed", "Ren\xE9", "List", 1},
        {"list_high_byte_not_listed", "Ren\xE8", "List", 0},
        {"list9_nine", "O'Neil-99", "List9", 1},
        {"list9_digit_not_listed", "Neil8", "List9", 0},
        {"other_name_as_list9", "Neil-9", "Alpha 9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(CONTID, c.value);
        // The length of 20 is longer than the values here, so the whole value is tested.
        EXPECT_EQ(chars_in_class(CONTID, 0, 20, c.class_name), c.expected);
    }
}

// The characters before the last are weighted 1, 3, 7, 9 over and over, and the last digit must
// bring the sum up to a multiple of 10. For "1234567890128" the groups of four give 64 + 144 + 34
// = 242, so the digit is 8. An X is accepted in the first two places only; it adds nothing but
// keeps its place, so in "X100000000007" the 1 still weighs 3 and the digit is 7.
TEST_F(Checks, CheckDigit) {
    struct Case {
        const char* name;
        const char* value;
        int expected;
        // Rows that name no field use STAFFID. The others name one to get another width, since the
        // field's width decides which character is the check digit.
        int field = STAFFID;
    };
    const Case cases[] = {
        {"r29024_sum_242", "1234567890128", 1},
        {"r29024_sum_242_wrong_digit", "1234567890127", 0},
        {"r29024_sum_9", "0000000000011", 1},
        {"r29024_sum_9_wrong_digit", "0000000000019", 0},
        {"r29024_sum_0_needs_0", "0000000000000", 1},
        {"r29024_x_adds_nothing", "XX00000000011", 1},
        {"r29024_x_in_position_1", "0X00000000011", 1},
        {"r29024_x_keeps_weights", "X100000000007", 1},
        {"r29024_x_in_position_3", "00X0000000011", 0},
        {"r29024_lower_case_x", "xx00000000011", 0},
        {"r29024_x_as_check_digit", "000000000000X", 0},
        {"r29024_twelve_characters", "123456789012", 0},
        {"r29024_empty", "", 0},
        {"r29024_blank", "1234567890 28", 0},
        // The text is cut to the field's width of 13.
        {"r29024_text_cut_to_width", "12345678901289", 1},
        // Other widths, the weights 1, 3, 7, 9 running on: 19 characters
        // weigh 440, without the 2 of place 2 (weight 3) 434.
        {"width_20_sum_440", "12345678901234567890", 1, CONTID},
        {"width_20_sum_440_wrong_digit", "12345678901234567891", 0, CONTID},
        {"width_20_x_in_position_2", "1X345678901234567896", 1, CONTID},
        {"width_20_x_in_position_9", "12345678X01234567890", 0, CONTID},
        {"width_2_x_then_0", "X0", 1, GRADE},
        {"width_2_sum_1", "19", 1, GRADE},
        {"width_2_sum_1_wrong_digit", "18", 0, GRADE},
        {"width_1_needs_0", "0", 1, TERMS},
        {"width_1_other_digit", "7", 0, TERMS},
        {"width_1_x", "X", 0, TERMS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(c.field, c.value);
        EXPECT_EQ(has_valid_check_digit(c.field), c.expected);
    }
}

// Answers 0 for every argument, so a 1 from field_applies can only come from the RECID test made
// before this function is asked.
int applies_never(int) { return 0; }

TEST_F(Checks, FieldApplies) {
    put_field(RECID, "71040");
    EXPECT_EQ(field_applies(TERMS), 1);
    put_field(RECID, "71140");
    EXPECT_EQ(field_applies(TERMS), 1);  // the record's function answers 1 for 0

    // The test record's table with TERMS never applying.
    const FLD* const compiled = record.field_table;
    // The record's table is read through a pointer to const, so the change is made in a copy.
    std::vector<FLD> fields(compiled, compiled + record.field_count);
    fields[TERMS].applicability_function = applies_never;
    // The record now points into a local vector. The checks below use EXPECT, which carries on
    // after a failure, so the line that puts the compiled table back is still reached.
    record.field_table = fields.data();
    put_fields({{RECID, "71040"}});
    EXPECT_EQ(field_applies(TERMS), 1);  // third character "0" decides alone
    // The third character is now "1", so the answer comes from applies_never.
    put_fields({{RECID, "71140"}});
    EXPECT_EQ(field_applies(TERMS), 0);
    // An empty RECID has no third character, which counts as not "0", so the function is asked
    // here too.
    put_fields({{RECID, ""}});
    EXPECT_EQ(field_applies(TERMS), 0);
    // Must come before the vector goes out of scope, since the fixture does not restore the table
    // and its TearDown still uses the record.
    record.field_table = compiled;
}

}  // namespace
