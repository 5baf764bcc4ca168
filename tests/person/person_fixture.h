// Test fixture for the person rule functions: a valid comma-separated base
// line, the valid entries and SUBJCODEs it needs, and a runner for tables of
// rule cases (field overrides, country switches, ignored rules, expected rule).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/field_access.h"
#include "engine/lists/code_lists.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "records/person/person.h"

using namespace person;

// One changed field of the base line.
struct Override {
    int field;
    const char* value;
};

struct RuleCase {
    const char* name;              // rule number and what the case shows
    std::vector<Override> line;    // changes to the base line
    unsigned expected;             // rule reported, or 0
    std::vector<int> countries;    // -g switches given
    std::vector<unsigned> ignored; // -j switches given
};

// The valid base line, field by field.  No country switch is given by
// default, so NATID2 and ABLWELSH hold "X".
inline constexpr const char* kBaseLine[23] = {
    "71030",          // RECID
    "0001",           // INSTID
    "XX10010000011",  // STAFFID: 1001, digits, check digit 1
    "19600101",       // BIRTHDTE
    "1",              // GENDER
    "2826",           // NATION
    "11",             // ETHNIC
    "X",              // NATID1
    "X",              // NATID2
    "1",              // DISABLED
    "19900101",       // DATEFHEI
    "01",             // PREVEMP
    "XXXX",           // PREVHEI
    "11",             // HQHELD
    "A100",           // ACCDIS1
    "B200",           // ACCDIS2
    "01",             // REGBODY
    "X",              // ABLWELSH
    "20050101",       // DATELEFT
    "05",             // LEDEST
    "1",              // RESACT
    "11A",            // UOA
    "9999999",        // TOTSAL
};

class PersonRules : public ::testing::Test {
protected:
    void SetUp() override {
        settings = Settings{};
        settings.input_type = kCommaSeparated;
        clear_lists();
        const std::vector<std::pair<int, std::vector<const char*>>> entries = {
            {INSTID, {"0001"}},
            {GENDER, {"1", "2"}},
            {NATION, {"2826", "5826"}},  // 5826 listed, yet excluded by 29013
            {ETHNIC, {"11", "13", "14"}},
            {NATID1, {"X", "1", "R", "U"}},
            {NATID2, {"X", "1", "B"}},
            {DISABLED, {"1"}},
            {PREVEMP, {"01", "05", "21"}},
            {PREVHEI, {"1001"}},
            {HQHELD, {"11", "31"}},
            {REGBODY, {"01"}},
            {ABLWELSH, {"X", "1"}},
            {LEDEST, {"05", "16"}},
            {RESACT, {"1", "2", "3"}},
        };
        for (const auto& [field, texts] : entries)
            for (const char* text : texts) append_to_list(valid_entries_of(field), text);
        append_to_list(code_lists.subjcode, "A100");
        append_to_list(code_lists.subjcode, "B200");
    }

    void TearDown() override {
        clear_lists();
        settings = Settings{};
    }

    static void clear_lists() {
        for (int i = 0; i < record.field_count; ++i) reset_value_list(valid_entries_of(i));
        reset_value_list(code_lists.subjcode);
    }

    // The base line with the changes, comma-separated.
    static std::string make_line(const std::vector<Override>& changes) {
        std::string line;
        for (int i = 0; i < 23; ++i) {
            std::string_view value = kBaseLine[i];
            for (const Override& o : changes)
                if (o.field == i) value = o.value;
            if (i > 0) line += ',';
            line += value;
        }
        return line;
    }

    // Loads the line and runs the rule function of the field.
    static unsigned run_rule(int field, const std::string& line) {
        load_current_line(line);
        run.current_field_index = field;
        run.current_severity = -1;
        return record.field_table[field].rule_function();
    }

    // Runs every case against the rule function of `field`.  A reported rule
    // must carry its severity (98 for LEDEST and RESACT, else 99) and belong
    // to that field in the rule table.
    static void check_cases(int field, const std::vector<RuleCase>& cases) {
        for (const RuleCase& c : cases) {
            SCOPED_TRACE(c.name);
            settings = Settings{};
            settings.input_type = kCommaSeparated;
            for (int n : c.countries) settings.country[n] = true;
            for (unsigned r : c.ignored) settings.ignored_rules[settings.ignored_rule_count++] = r;
            const unsigned got = run_rule(field, make_line(c.line));
            EXPECT_EQ(got, c.expected);
            if (c.expected == 0) {
                EXPECT_EQ(run.current_severity, 0);
                continue;
            }
            const int severity = (c.expected == 28994 || c.expected == 28995) ? 98 : 99;
            EXPECT_EQ(run.current_severity, severity);
            bool in_table = false;
            for (int r = 0; r < record.rule_count; ++r)
                if (record.rule_table[r].rule_number == static_cast<int>(c.expected))
                    in_table = record.rule_table[r].field_number == field + 1 &&
                               record.rule_table[r].severity == severity;
            EXPECT_TRUE(in_table) << "rule table row of " << c.expected;
        }
    }
};
