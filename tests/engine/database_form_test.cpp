// The database output line of a data line: the batch and line number, each
// field's piece (its text left-justified in its width, "#" where it does
// not apply, "$" where it broke an error rule, the date text of a date
// field) and the line end, each line worked out by hand from the form's
// rules.
#include "engine/database_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/output.h"
#include "engine/report.h"
#include "three_field_record.h"

namespace {

using namespace three_field;

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DatabaseForm : public ThreeFieldRecord {
protected:
    // The database output line of `line` (line number 3), and the error
    // and warning lines thrown away.
    std::string database_line(const std::string& line) {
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
        streams.report = &report;
        load_current_line(line);
        run.line_number = 3;
        prepare_database_form();
        write_database_line(output);
        out_close(report);
        out_close(streams.errors);
        out_close(streams.warnings);
        out_close(output);
        streams.report = nullptr;
        return read_file(dir + "database_form_output.txt");
    }
};

// "%07lu%06lu" of batch number 42 and line number 3.
const std::string kPrefix = "0000042000003";

TEST_F(DatabaseForm, PiecesOfEachField) {
    struct Case {
        const char* name;
        std::string line;
        std::function<void(DatabaseForm&)> set_up;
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
             answers[kCode] = {20001, 99};
         },
         kPrefix + "71040" + "$$$" + "01/02/2003" + "\r\n"},
        {"warning_keeps_the_value", "71040,AB,20030201",
         [](DatabaseForm&) {
             answers[kCode] = {20002, 9};
         },
         kPrefix + "71040" + "AB " + "01/02/2003" + "\r\n"},
        {"date_field_with_an_error_masked_in_its_width", "71040,AB,20030201",
         [](DatabaseForm&) {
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
             answers[kCode] = {20001, 99};
             t.fields_[kCode].i_mark = 1;
         },
         kPrefix + "71040" + "AB " + "01/02/2003" + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        settings.batch_number = 42;
        if (c.set_up) c.set_up(*this);
        EXPECT_EQ(database_line(c.line), c.want);
    }
}

TEST_F(DatabaseForm, FieldNotValidatedIsNotCounted) {
    answers[kCode] = {20001, 99};
    fields_[kCode].i_mark = 1;
    settings.batch_number = 1;
    database_line("71040,AB,20030201");
    EXPECT_EQ(answers[kCode].calls, 0);
    EXPECT_EQ(answers[kRecid].calls, 1);
    EXPECT_EQ(run.error_count, 0u);
}

}  // namespace
