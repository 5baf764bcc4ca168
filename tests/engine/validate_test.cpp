// validate_field and the counting of what a rule function reports: the
// rule's hit count and severity, the error and warning counts, and the
// fields -i and -n leave out.  Worked through on a record of three fields
// of the test's own, with the error lines thrown away.
#include "engine/run/validate.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/reports/output.h"
#include "engine/reports/report.h"
#include "three_field_record.h"

namespace {

using namespace three_field;

class Validate : public ThreeFieldRecord {
protected:
    // validate_field of CODE on a line, its error lines written nowhere.
    unsigned validate_code() {
        OutStream nowhere;  // never opened: takes nothing
        streams.report = &nowhere;
        load_current_line("71040,AB,20030201");
        run.line_number = 1;
        run.current_field_index = kCode;
        const unsigned r = validate_field(kCode, record.rule_table);
        streams.report = nullptr;
        return r;
    }
};

TEST_F(Validate, CountsByTheSeverityAndTheWarningLevel) {
    struct Case {
        const char* name;
        unsigned rule;
        int severity;
        uint32_t warning_level;
        bool database_mode;
        unsigned want_result;
        uint32_t want_errors, want_warnings, want_hits;
    } cases[] = {
        {"error", 20001, 99, 10, false, 20001, 1, 0, 1},
        {"severity_10_is_an_error", 20001, 10, 10, false, 20001, 1, 0, 1},
        {"warning_below_the_level_is_not_counted", 20002, 9, 10, false, 0, 0, 0, 1},
        {"warning_at_the_level_is_counted", 20002, 9, 9, false, 0, 0, 1, 1},
        {"database_mode_counts_every_warning", 20002, 9, 10, true, 0, 0, 1, 1},
        {"error_above_a_level_of_100_still_counted", 20001, 99, 100, false, 20001, 1, 0, 1},
        {"nothing_broken", 0, 0, 10, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        answers[kCode] = {c.rule, c.severity};
        settings.warning_level = c.warning_level;
        settings.database_mode = c.database_mode;
        EXPECT_EQ(validate_code(), c.want_result);
        EXPECT_EQ(run.error_count, c.want_errors);
        EXPECT_EQ(run.warning_count, c.want_warnings);
        const int row = c.rule == 20002 ? 2 : 0;
        EXPECT_EQ(run.rule_hits[row], c.want_hits);
        if (c.want_hits != 0) {
            EXPECT_EQ(run.rule_severity[row], c.severity);  // the latest break's severity
        }
    }
}

TEST_F(Validate, TheFirstRowOfARuleNumberIsCounted) {
    answers[kCode] = {20001, 98};
    validate_code();
    validate_code();
    EXPECT_EQ(run.rule_hits[0], 2u);
    EXPECT_EQ(run.rule_severity[0], 98);
    EXPECT_EQ(run.rule_hits[1], 0u);
}

TEST_F(Validate, MarksAndOnlyMarkedFieldsDecideWhatRuns) {
    struct Case {
        const char* name;
        int mark;
        bool only_marked;
        bool runs;
    } cases[] = {
        {"unmarked_field_runs", 0, false, true},
        {"marked_field_skipped", 1, false, false},
        {"with_n_the_marked_field_runs", 1, true, true},
        {"with_n_an_unmarked_field_skipped", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        answers[kCode] = {20001, 99};
        settings.i_mark[kCode] = static_cast<uint8_t>(c.mark);
        settings.only_marked_fields = c.only_marked;
        EXPECT_EQ(validate_code(), c.runs ? 20001u : 0u);
        EXPECT_EQ(answers[kCode].calls, c.runs ? 1 : 0);
        EXPECT_EQ(run.error_count, c.runs ? 1u : 0u);
        EXPECT_EQ(run.rule_hits[0], c.runs ? 1u : 0u);
    }
}

}  // namespace
