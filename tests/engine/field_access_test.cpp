// The splitters and the field getters, on lines of the test record.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/input/field_access.h"
#include "engine/run/settings.h"
#include "test_record.h"

namespace {

using namespace test_record;

// A comma-separated line of n fields f1..fn (field i holds "f<i>").
std::string fields_line(int n) {
    std::string line;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) line += ',';
        line += "f" + std::to_string(i);
    }
    return line;
}

struct Comma : ::testing::Test {
    void SetUp() override { settings.input_type = kCommaSeparated; }
};

TEST_F(Comma, CountsFieldsAndLeavesUnreachedFieldsEmpty) {
    EXPECT_EQ(load_current_line(fields_line(kFields)), kFields);
    EXPECT_EQ(std::string(field_text(TERMS)), "f");  // cut to the width of 1
    EXPECT_EQ(std::string(field_value(TERMS)), "f6");
    EXPECT_EQ(load_current_line("a,b,c"), 3);
    EXPECT_EQ(field_value_view(CAMPID), "c");
    // Fields the line does not reach read as empty, never as an earlier line's.
    EXPECT_EQ(field_value_view(STAFFID), "");
    EXPECT_EQ(field_value_view(TAIL), "");
}

TEST_F(Comma, RestOfLineBelongsToLastField) {
    EXPECT_EQ(load_current_line(fields_line(18)), kFields);
    EXPECT_EQ(field_value_view(TAIL), "f10,f11,f12,f13,f14,f15,f16,f17,f18");
}

TEST_F(Comma, Quotes) {
    struct Case {
        const char* name;
        const char* line;
        int count;
        const char* recid;
        const char* instid;
    } cases[] = {
        {"quoted_first_field", "\"71040\",\"0001\",x", 3, "71040", "0001"},
        {"quoted_comma_is_data", "\"a,b\",c", 2, "a,b", "c"},
        {"quote_inside_field_opens_stretch", "ab\"cd\",e", 2, "ab\"cd", "e"},
        {"unclosed_quote_takes_commas", "a,\"b,c,d", 2, "a", "b,c,d"},
        {"closing_quote_then_letter", "\"ab\"c,d", -1, "ab\"c,d", ""},
        {"doubled_quote", "\"a\"\"b\",c", -1, "a\"\"b\",c", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_current_line(c.line), c.count);
        if (c.count > 0) {
            EXPECT_EQ(field_value_view(RECID), c.recid);
            EXPECT_EQ(field_value_view(INSTID), c.instid);
        } else {
            EXPECT_EQ(field_value_view(INSTID), "");  // after -1: empty
        }
    }
}

TEST_F(Comma, TextIsCutToWidthValueIsNot) {
    load_current_line("7104099,x");
    EXPECT_EQ(field_text_view(RECID), "71040");
    EXPECT_EQ(field_value_view(RECID), "7104099");
    EXPECT_EQ(std::string(field_part(RECID, 5, 2)), "99");
}

TEST_F(Comma, LastFieldLosesOnlyItsFinalQuote) {
    std::string line = fields_line(kFields - 1) + ",\"x\"";
    EXPECT_EQ(load_current_line(line), kFields);
    EXPECT_EQ(field_value_view(TAIL), "x");
    // A quoted field that ends a short line keeps its closing quote.
    EXPECT_EQ(load_current_line("a,\"b\""), 2);
    EXPECT_EQ(field_value_view(INSTID), "b\"");
}

TEST(Fixed, FullFieldsAndTrimming) {
    settings.input_type = kFixedLength;
    std::string line(kRecordLength, 'A');
    line.replace(5, 4, " 1  ");  // INSTID: leading blank kept, trailing removed
    line.replace(23, 20, std::string(20, ' '));  // CONTID all blank
    EXPECT_EQ(load_current_line(line), kFields);
    EXPECT_EQ(field_text_view(INSTID), " 1");
    EXPECT_EQ(field_value_view(CONTID), "");
    EXPECT_EQ(field_text_view(TAIL), "AAAAA");
    // 62 characters: TAIL (offset 59, width 5) is not full and keeps what is there.
    EXPECT_EQ(load_current_line(std::string(kRecordLength - 2, 'B')), kFields - 1);
    EXPECT_EQ(field_text_view(TAIL), "BBB");
    settings.input_type = kCommaSeparated;
}

// The plain-line cut (only blanks trimmed, by the prepared layout) against
// the general one, on plain lines: every field with 0 to its width of
// trailing blanks, a blank inside a field, lines longer than the record, and
// a line too short for the last field (cut the general way).
TEST(Fixed, PlainLineCutAnswersAsTheGeneralCut) {
    settings.input_type = kFixedLength;
    load_current_line("");  // puts the fixed positions back
    prepare_fixed_layout();
    for (int blanks = 0; blanks <= 22; ++blanks) {
        SCOPED_TRACE(blanks);
        std::string line;
        for (int i = 0; i < record.field_count; ++i) {
            const int width = record.field_table[i].width;
            const int b = blanks < width ? blanks : width;
            std::string field(static_cast<size_t>(width - b), 'Q');
            if (width - b >= 3) field[1] = ' ';
            line += field + std::string(static_cast<size_t>(b), ' ');
        }
        if (blanks == 21) line += "  tail";  // longer than the record
        if (blanks == 22) line.pop_back();   // TAIL not full
        const int full = blanks == 22 ? kFields - 1 : kFields;
        load_current_line(line);
        std::string general[kFields];
        for (int i = 0; i < kFields; ++i) general[i] = std::string(field_value_view(i));
        const std::string before(run.line_buffer, line.size());
        // The same line again, cut by the plain path.
        load_current_line(line);
        std::memcpy(run.line_buffer, line.data(), line.size());
        EXPECT_EQ(count_full_plain_fields(run.line_buffer), full);
        EXPECT_EQ(std::string(run.line_buffer, line.size()), before);
        for (int i = 0; i < kFields; ++i) EXPECT_EQ(field_value_view(i), general[i]) << i;
    }
    settings.input_type = kCommaSeparated;
}

// Plain lines cut one after another by the plain path alone (which puts back
// only the views it trimmed the line before), with a general cut and a comma
// line in between: every field reads as its characters less the trailing
// blanks.
TEST(Fixed, PlainLinesOneAfterAnother) {
    settings.input_type = kFixedLength;
    load_current_line("");
    prepare_fixed_layout();
    std::mt19937 random(7);
    for (int n = 0; n < 300; ++n) {
        SCOPED_TRACE(n);
        std::string line;
        std::vector<std::string> expected;
        for (int i = 0; i < record.field_count; ++i) {
            const int width = record.field_table[i].width;
            const int kept = static_cast<int>(random() % 3 == 0 ? random() % (width + 1) : width);
            std::string text(static_cast<size_t>(kept), static_cast<char>('A' + random() % 26));
            if (kept >= 2 && random() % 4 == 0) text[0] = ' ';  // leading blanks stay
            line += text + std::string(static_cast<size_t>(width - kept), ' ');
            expected.push_back(kept >= 1 && text.find_last_not_of(' ') != std::string::npos
                                   ? text.substr(0, text.find_last_not_of(' ') + 1)
                                   : "");
        }
        if (n == 100) load_current_line(line);  // a general cut between two plain ones
        if (n == 200) {  // and a comma-separated line (then the fixed positions put back)
            settings.input_type = kCommaSeparated;
            load_current_line("a,b,c");
            settings.input_type = kFixedLength;
            load_current_line("");
        }
        std::memset(run.line_buffer, 0, sizeof run.line_buffer);
        std::memcpy(run.line_buffer, line.data(), line.size());
        run.line_length = static_cast<int32_t>(line.size());
        start_line();
        ASSERT_EQ(count_full_plain_fields(run.line_buffer), record.field_count);
        for (int i = 0; i < record.field_count; ++i) {
            EXPECT_EQ(field_value_view(i), expected[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(field_text_view(i), expected[static_cast<size_t>(i)]) << i;
        }
    }
    settings.input_type = kCommaSeparated;
}

// Commas are found 16 bytes at a time: fields that end on each side of a
// 16-byte boundary, and a double quote only in the second block.
TEST_F(Comma, CommasAcrossBlockBoundaries) {
    for (int first = 1; first <= 34; ++first) {
        SCOPED_TRACE(first);
        const std::string line = std::string(static_cast<size_t>(first), 'a') + ",b,,c" + std::string(20, 'd') + ",e";
        EXPECT_EQ(load_current_line(line), 5);
        EXPECT_EQ(field_value_view(RECID), std::string(static_cast<size_t>(first), 'a'));
        EXPECT_EQ(field_value_view(INSTID), "b");
        EXPECT_EQ(field_value_view(CAMPID), "");
        EXPECT_EQ(field_value_view(STAFFID), "c" + std::string(20, 'd'));
        EXPECT_EQ(field_value_view(CONTID), "e");
        EXPECT_EQ(field_value_view(TERMS), "");
    }
    EXPECT_EQ(load_current_line(std::string(20, 'a') + ",\"b,c\",d"), 3);
    EXPECT_EQ(field_value_view(INSTID), "b,c");
    EXPECT_EQ(field_value_view(CAMPID), "d");
}

TEST(Tab, SplitsAndLastFieldTakesLaterTabs) {
    settings.input_type = kTabSeparated;
    std::string line;
    for (int i = 1; i <= kFields + 1; ++i) line += (i > 1 ? "\t" : "") + std::to_string(i);
    EXPECT_EQ(load_current_line(line), kFields);
    EXPECT_EQ(field_value_view(TERMS), "6");
    EXPECT_EQ(field_value_view(TAIL), "10\t11");
    EXPECT_EQ(load_current_line("a\tb"), 2);
    EXPECT_EQ(field_value_view(CAMPID), "");
    settings.input_type = kCommaSeparated;
}

TEST(FieldIndex, ExactNamesAndZeroForUnknown) {
    EXPECT_EQ(field_index("STAFFID"), STAFFID);
    EXPECT_EQ(field_index("TAIL"), TAIL);
    EXPECT_EQ(field_index("staffid"), 0);
    EXPECT_EQ(field_index("STAFF"), 0);
    EXPECT_EQ(field_index("RECID"), 0);
}

TEST(FieldPart, NeverReadsPastTheBuffer) {
    settings.input_type = kCommaSeparated;
    load_current_line(std::string(4094, 'a'));
    EXPECT_EQ(field_part_view(TAIL, 2, 1024), "");
    EXPECT_EQ(field_part_view(RECID, 4090, 1024).size(), 4u);
    EXPECT_EQ(field_part_view(RECID, 100000, 10), "");
}

}  // namespace
