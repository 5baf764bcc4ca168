// The database output line of a data line: the batch and line number, each
// field's piece (its text left-justified in its width, "#" where it does
// not apply, "$" where it broke an error rule, the date text of a date
// field) and the line end, each line worked out by hand from the form's
// rules.
#include "engine/reports/database_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/reports/output.h"
#include "engine/reports/report.h"
#include "three_field_record.h"

namespace {

using namespace three_field;

// The file is opened in binary so that the "\r\n" at the end of a database line arrives unchanged.
// A file that cannot be opened reads as an empty string, which then fails the comparison in the
// caller.
std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The database output lines of `line`, written `count` times with line
// numbers from 3 on; the error and warning lines are thrown away.
std::string database_lines(const std::string& line, int count = 1) {
    // The mode is switched on here and not in a fixture, because use_widths puts a fresh Settings
    // in place before a line is written.
    settings.database_mode = true;
    settings.error_texts = true;
    // Files of this test's own: the tests may run at the same time.
    const std::string dir = ::testing::TempDir() + std::to_string(getpid()) + "_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
    OutStream report, output;
    EXPECT_EQ(out_open(report, dir + "database_form_report.txt"), 1);
    EXPECT_EQ(out_open(streams.errors, dir + "database_form_errors.txt"), 1);
    EXPECT_EQ(out_open(streams.warnings, dir + "database_form_warnings.txt"), 1);
    EXPECT_EQ(out_open(output, dir + "database_form_output.txt"), 1);
    // The global stream table points at a local OutStream from here on, so the pointer has to be
    // cleared again before this function returns.
    streams.report = &report;
    load_current_line(line);
    // The form is prepared once and then used for all `count` lines. The fields, marks and
    // settings of a case must therefore be in place before database_lines is called.
    prepare_database_form();
    for (int k = 0; k < count; ++k) {
        // Between the repeats just the line number changes: a count of 200 writes the same data
        // line under the numbers 3 to 202.
        run.line_number = 3 + static_cast<uint32_t>(k);
        write_database_line(output);
    }
    // The streams are closed before the output file is read back, so that the text compared is the
    // whole of what was written.
    out_close(report);
    out_close(streams.errors);
    out_close(streams.warnings);
    out_close(output);
    // `report` dies with this call, so no pointer to it may stay behind in the global streams.
    streams.report = nullptr;
    return read_file(dir + "database_form_output.txt");
}

class DatabaseForm : public ThreeFieldRecord {
protected:
    // The database output line of `line` (line number 3).
    std::string database_line(const std::string& line) { return database_lines(line); }
};

// "%07lu%06lu" of batch number 42 and line number 3.
const std::string kPrefix = "0000042000003";

// Each case is a full line through the engine: reset, batch number 42, the case's own change, then
// the data line. The expected text is built from the prefix, a 5-character first field, a
// 3-character code, the date and the line end.
TEST_F(DatabaseForm, PiecesOfEachField) {
    struct Case {
        const char* name;
        std::string line;
        // Changes settings, rule answers or the fixture's field table before the line is written;
        // nullptr where the case needs no change.
        std::function<void(DatabaseForm&)> set_up;
        // The complete output line, prefix and line end included, so that a piece of the wrong
        // length shows up as well as a wrong value.
        std::string want;
    } cases[] = {
        {"values_padded_to_their_widths_and_a_date_as_dd/mm/yyyy", "71040,AB,20030201", nullptr,
         kPrefix + "71040" + "AB " + "01/02/2003" + "\r\n"},
        {"no_prefix_for_batch_number_0", "71040,AB,20030201",
         [](DatabaseForm&) { settings.batch_number = 0; },
         std::string("71040") + "AB " + "01/02/2003" + "\r\n"},
        {"text_cut_to_its_width", "71040,ABCDEF,20030201", nullptr,
         kPrefix + "71040" + "ABC" + "01/02/2003" + "\r\n"},
        {"error_masks_with_dollars", "71040,AB,20030201",
         [](DatabaseForm&) {
             // This answer makes the code field break an error rule: its 3-character piece becomes
             // "$$$" and the value AB is not shown. The pieces on either side stay as they are.
             answers[kCode] = {20001, 99};
         },
         kPrefix + "71040" + "$$$" + "01/02/2003" + "\r\n"},
        {"warning_keeps_the_value", "71040,AB,20030201",
         [](DatabaseForm&) {
             // With this answer the rule broken is a warning, which must leave the piece "AB " as
             // it would be without any rule broken.
             answers[kCode] = {20002, 9};
         },
         kPrefix + "71040" + "AB " + "01/02/2003" + "\r\n"},
        {"date_field_with_an_error_masked_in_its_width", "71040,AB,20030201",
         [](DatabaseForm&) {
             // A valid date takes ten characters in the output, but its mask takes the field's own
             // width of eight. The line with the masked date is therefore two characters shorter
             // than the others.
             answers[kWhen] = {20003, 99};
         },
         kPrefix + "71040" + "AB " + "$$$$$$$$" + "\r\n"},
        {"special_date_as_31/12/9999", "71040,AB,99999999", nullptr,
         kPrefix + "71040" + "AB " + "31/12/9999" + "\r\n"},
        {"date_in_another_written_form", "71040,AB,1-2-2003", nullptr,
         kPrefix + "71040" + "AB " + "01/02/2003" + "\r\n"},
        {"no_valid_date_as_ten_blanks", "71040,AB,2003", nullptr,
         kPrefix + "71040" + "AB " + "          " + "\r\n"},
        {"hidden_under_g5", "71040,AB,20030201",
         [](DatabaseForm& t) {
             // The case sets both the run's g5 switch and the field's own visibility of 0. The
             // value AB is in the data line, yet the piece is "###".
             settings.country[5] = true;
             t.fields_[kCode].g5_visible = 0;
         },
         kPrefix + "71040" + "###" + "01/02/2003" + "\r\n"},
        {"not_applying_to_a_line_whose_first_field_has_no_0_third", "71940,AB,20030201",
         [](DatabaseForm& t) { t.fields_[kCode].applicability_function = never_applies; },
         kPrefix + "71940" + "###" + "01/02/2003" + "\r\n"},
        {"applying_to_every_line_whose_first_field_has_0_third", "71040,AB,20030201",
         [](DatabaseForm& t) { t.fields_[kCode].applicability_function = never_applies; },
         kPrefix + "71040" + "AB " + "01/02/2003" + "\r\n"},
        {"field_not_validated_under_i_shows_its_value", "71040,AB,20030201",
         [](DatabaseForm& t) {
             // The same answer gives "$$$" in the case error_masks_with_dollars. Here the field is
             // marked as not validated, so the answer is not asked for and the value is shown.
             answers[kCode] = {20001, 99};
             (void)t;
             settings.i_mark[kCode] = 1;
         },
         kPrefix + "71040" + "AB " + "01/02/2003" + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases change global settings, answers and the field table, so each one starts from
        // the reset state.
        reset();
        // The batch number is set before set_up runs, because one case replaces it with 0 to get a
        // line without the prefix.
        settings.batch_number = 42;
        // An empty std::function tests as false, so cases with nullptr go straight to the line.
        if (c.set_up) c.set_up(*this);
        EXPECT_EQ(database_line(c.line), c.want);
    }
}

// Looks at the effects of a field that is not validated rather than at its text: its rule function
// is not called and its error is not counted, although the answer prepared for it is an error.
TEST_F(DatabaseForm, FieldNotValidatedIsNotCounted) {
    answers[kCode] = {20001, 99};
    settings.i_mark[kCode] = 1;
    settings.batch_number = 1;
    // The returned text is ignored here; the call is made for the counters it leaves behind.
    database_line("71040,AB,20030201");
    EXPECT_EQ(answers[kCode].calls, 0);
    // The mark works per field: the first field of the same line is still checked, and exactly
    // once for the one line written.
    EXPECT_EQ(answers[kRecid].calls, 1);
    EXPECT_EQ(run.error_count, 0u);
}

// Fields of the widths a piece is written in: one word (up to 8), four
// words (up to 32) and wider, none a date field, comma separated.  Each
// field's rule function breaks rule 30001 (an error) where `marked` says.
bool marked[64];
// One row serves both as the rule that the field functions report and as the whole rule table of
// the record, so the reported rule is one that the record knows.
constexpr RuleEntry kBreakRow = rule_row(0, 30001, 99, "English text");

// All fields of the width tests share this function, so it finds out which field it stands for
// from run.current_field_index. The severity is cleared first, so that a field does not start with
// the one that the field before it left. Without a mark it returns 0, meaning no rule broken.
unsigned breaks_where_marked() {
    run.current_severity = 0;
    if (!marked[run.current_field_index]) return 0;
    return report_rule(kBreakRow);
}

// Puts a record definition of its own in the place of the global one. A test calls use_widths for
// the layout it wants, then sets marks and visibility, then writes lines; TearDown puts the former
// definition back.
class DatabaseFormWidths : public ::testing::Test {
protected:
    void SetUp() override { saved_record_ = record; }
    // While a test runs, the global record points into this fixture's vector and array. It must be
    // restored before the fixture is destroyed, or later tests would follow dangling pointers.
    void TearDown() override {
        record = saved_record_;
        settings = Settings();
        run = RunState();
    }

    // Lays the fields side by side, each starting where the one before it ends: widths 1, 2 and 7
    // give the offsets 0, 1 and 3. Marks, settings and run state are started afresh too, so
    // whatever a caller wants to change must be set after this call. `marked` has 64 places, which
    // limits the number of fields.
    void use_widths(const std::vector<int>& widths) {
        fields_.clear();
        int offset = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            FLD f = {static_cast<int32_t>(i + 1), "", 1, widths[i], offset, 1, breaks_where_marked,
                     applies_for_flag_zero};
            const std::string name = "F" + std::to_string(i + 1);
            // The extra byte copies the terminating zero along with the name.
            std::memcpy(f.name, name.c_str(), name.size() + 1);
            fields_.push_back(f);
            offset += widths[i];
        }
        rules_[0] = kBreakRow;
        // The pointer is taken after the last push_back, because a growing vector moves its
        // elements.
        record.field_table = fields_.data();
        record.field_count = static_cast<int32_t>(fields_.size());
        record.rule_table = rules_;
        record.rule_count = 1;
        record.id_field_index = 0;
        // The marks are global and would otherwise carry over from the case before.
        for (bool& m : marked) m = false;
        settings = Settings();
        settings.batch_number = 42;
        run = RunState();
    }

    RecordDefinition saved_record_;
    // Owns the field table that record.field_table points to, so it must not grow or shrink
    // between use_widths and the last line written.
    std::vector<FLD> fields_;
    RuleEntry rules_[1];
};

// Widths of one word, of four words on either side of two and three, and
// wider than four words.
const std::vector<int> kWidths = {1, 2, 7, 8, 9, 13, 16, 17, 24, 32, 33, 40};

// The values of a line, joined by commas.
std::string joined(const std::vector<std::string>& values) {
    std::string line;
    // The comma goes in front of every value but the first, so empty values keep their column: ""
    // and "b" give ",b". Nothing is quoted, so a value must not contain a comma itself.
    for (size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
    return line;
}

// The twelve widths of kWidths add up to 202 characters, so an output line is 13 + 202 + 2 = 217
// characters long whatever the values are. Short, empty, overlong, masked and hidden values must
// all keep to that length.
TEST_F(DatabaseFormWidths, PiecesInEveryWidth) {
    struct Case {
        const char* name;
        // One value for each width in kWidths, in the same order.
        std::vector<std::string> values;
        // Indexes count from 0 into kWidths: index 4 is the field of width 9.
        std::vector<int> errors;  // fields that break an error rule
        std::vector<int> hidden;  // fields hidden under -g5
        std::string want;         // the pieces after the prefix
    } cases[] = {
        {"values_as_wide_as_their_fields",
         {"a", "bb", "ccccccc", "dddddddd", "eeeeeeeee", "fffffffffffff", std::string(16, 'g'),
          std::string(17, 'h'), std::string(24, 'i'), std::string(32, 'j'), std::string(33, 'k'),
          std::string(40, 'l')},
         {}, {},
         "a" "bb" "ccccccc" "dddddddd" "eeeeeeeee" "fffffffffffff" + std::string(16, 'g') +
             std::string(17, 'h') + std::string(24, 'i') + std::string(32, 'j') + std::string(33, 'k') +
             std::string(40, 'l')},
        {"shorter_values_padded_and_empty_fields_blank",
         {"", "b", "", "ddd", "eeeeeeee", "", "g", std::string(16, 'h'), "", "jj", "k", ""},
         {}, {},
         " " "b " "       " "ddd     " "eeeeeeee " + std::string(13, ' ') + "g" + std::string(15, ' ') +
             std::string(16, 'h') + " " + std::string(24, ' ') + "jj" + std::string(30, ' ') + "k" +
             std::string(32, ' ') + std::string(40, ' ')},
        {"longer_values_cut_to_their_widths",
         {"aXYZ", "bbXYZ", "cccccccXYZ", "ddddddddXYZ", "eeeeeeeeeXYZ", "fffffffffffffXYZ",
          std::string(16, 'g') + "XYZ", std::string(17, 'h') + "XYZ", std::string(24, 'i') + "XYZ",
          std::string(32, 'j') + "XYZ", std::string(33, 'k') + "XYZ", std::string(40, 'l') + "XYZ"},
         {}, {},
         "a" "bb" "ccccccc" "dddddddd" "eeeeeeeee" "fffffffffffff" + std::string(16, 'g') +
             std::string(17, 'h') + std::string(24, 'i') + std::string(32, 'j') + std::string(33, 'k') +
             std::string(40, 'l')},
        {"errors_masked_with_dollars_in_every_width",
         {"a", "bb", "ccc", "", "e", "f", "g", "h", "i", "j", "k", "l"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {},
         "$" "$$" "$$$$$$$" "$$$$$$$$" "$$$$$$$$$" + std::string(13, '$') + std::string(16, '$') +
             std::string(17, '$') + std::string(24, '$') + std::string(32, '$') + std::string(33, '$') +
             std::string(40, '$')},
        {"errors_and_values_side_by_side",
         {"a", "bb", "ccc", "", "e", "f", "g", "h", "i", "j", "k", "l"},
         {1, 4, 8, 11}, {},
         "a" "$$" "ccc    " "        " "$$$$$$$$$" "f" + std::string(12, ' ') + "g" + std::string(15, ' ') +
             "h" + std::string(16, ' ') + std::string(24, '$') + "j" + std::string(31, ' ') + "k" +
             std::string(32, ' ') + std::string(40, '$')},
        {"hidden_under_g5_in_every_width_also_with_an_error",
         {"a", "bb", "ccc", "", "e", "f", "g", "h", "i", "j", "k", "l"},
         {2, 10}, {0, 2, 5, 10, 11},
         "#" "bb" "#######" "        " "e        " + std::string(13, '#') + "g" + std::string(15, ' ') +
             "h" + std::string(16, ' ') + "i" + std::string(23, ' ') + "j" + std::string(31, ' ') +
             std::string(33, '#') + std::string(40, '#')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is built again for each case, which takes away the marks and hidden fields of
        // the case before. The marks below have to come after it.
        use_widths(kWidths);
        for (int f : c.errors) marked[f] = true;
        for (int f : c.hidden) fields_[static_cast<size_t>(f)].g5_visible = 0;
        // The switch is on just for cases that hide a field. In the last case the fields 2 and 10
        // are hidden and broken at once, and the expected "#" shows that hiding wins over the
        // error mask.
        settings.country[5] = !c.hidden.empty();
        EXPECT_EQ(database_lines(joined(c.values)), kPrefix + c.want + "\r\n");
    }
}

// A line here has 13 + 1,200 + 2 = 1,215 characters, and the 200 lines together 243,000. A piece
// lost, doubled or shifted where a buffer is emptied would show in the comparison.
TEST_F(DatabaseFormWidths, LinesLongerThanAWritersRoom) {
    // Fifty fields of 24 characters, 1,200 in all, on 200 lines: more than a
    // line writer's room, and all of them more than the output's buffer.
    use_widths(std::vector<int>(50, 24));
    // Marks and values differ at a few places within the line, so that pieces swapped between
    // fields cannot pass unnoticed.
    marked[7] = true;
    std::vector<std::string> values(50, std::string(24, 'v'));
    values[12] = "short";
    values[49] = "";
    // Field 8 (index 7) broke an error rule, field 13 is short, field 50
    // empty.
    std::string pieces;
    for (int i = 0; i < 50; ++i) {
        if (i == 7) pieces += std::string(24, '$');
        else if (i == 12) pieces += "short" + std::string(19, ' ');
        else if (i == 49) pieces += std::string(24, ' ');
        else pieces += std::string(24, 'v');
    }
    std::string want;
    for (int k = 0; k < 200; ++k) {
        // Room for the 13 digits and the terminating zero.
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%07d%06d", 42, 3 + k);
        want += prefix + pieces + "\r\n";
    }
    const std::string got = database_lines(joined(values), 200);
    // The lengths are compared first and stop the test if they differ, which saves printing two
    // texts of 243,000 characters.
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got, want);
}

}  // namespace
