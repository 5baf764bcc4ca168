// Test fixture for the contract rule functions: a valid base line that every
// rule passes, per-case field overrides, switches (-g countries, -j ignored
// rules, input type) and a runner that calls one field's rule function.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/input/field_access.h"
#include "engine/lists/code_lists.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "records/contract/contract.h"

namespace contract_test {

using namespace contract;


struct Override {
    int field;
    const char* value;
};

// One row of a rule table: the field whose rule function runs, the fields that
// differ from the base line, the switches, and the rule expected (0: none).
struct RuleCase {
    const char* name;
    int field;
    std::vector<Override> set;
    unsigned expected;
    std::vector<int> countries = {};
    std::vector<unsigned> ignored = {};
    InputType input = kCommaSeparated;
    const char* text = nullptr;  // the English text expected, when given
};

// The base line: a contract that breaks no rule.  All three ACT codes are
// listed codes (1, XX, XX), so ACEMPFUN and TCHWLH are "X" and GRADE "XX".
inline const char* const kBase[32] = {
    "71040", "0001", "A", "0010011234561", "C1", "1", "1", "X", "050.0", "X",
    "XX", "1", "02", "050.0", "02", "XXX", "0025000", "X", "XX", "XX",
    "XXXX", "20000101", "20060731", "1", "05", "100.0", "XX", "XX", "XXXXX", "XX",
    "XX", "XXXXX"};

// Valid entries of the fields that test their own list.
struct Entries {
    int field;
    std::initializer_list<const char*> values;
};
inline const Entries kValidEntries[] = {
    {RECID, {"71040", "71140", "71940"}},
    {INSTID, {"0001", "0002"}},
    {TERMS, {"1", "2", "3"}},
    {MOEMP, {"1", "2", "3", "4", "5"}},
    {ACEMPFUN, {"1", "2", "X"}},
    {TCHWLH, {"1", "2", "X"}},
    {GRADE, {"01", "02", "XX"}},
    {SMPH, {"1", "2", "X"}},
    {SOBS, {"01", "02", "XX"}},
    {SSOBS, {"01", "02", "XX"}},
    {NHSCON, {"1", "2", "3", "4", "X"}},
    {NHSCONGR, {"01", "02", "XX"}},
    {HSPEC, {"01", "13", "14", "21", "XX"}},
    {HEIJOINT, {"1234"}},
    // " 5" is listed so that a leading blank is shown to break on its own.
    {ACT1, {"1", "2A", "2B", "3A", "5", " 5", "XX"}},
    {CCENTRE1, {"01", "05", "10", "29", "XX"}},
    {ACT2, {"1", "2A", "2B", "3A", "5", " 5", "XX"}},
    {CCENTRE2, {"01", "05", "10", "29", "XX"}},
    {ACT3, {"1", "2A", "2B", "3A", "5", " 5", "XX"}},
    {CCENTRE3, {"01", "05", "10", "29", "XX"}},
};

class ContractRules : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < record.field_count; ++i) reset_value_list(valid_entries_of(i));
        for (const Entries& e : kValidEntries)
            for (const char* v : e.values) append_to_list(valid_entries_of(e.field), v);
        settings.ignored_rule_count = 0;
        for (bool& c : settings.country) c = false;
        settings.input_type = kCommaSeparated;
    }
    void TearDown() override {
        for (int i = 0; i < record.field_count; ++i) reset_value_list(valid_entries_of(i));
        settings.ignored_rule_count = 0;
        for (bool& c : settings.country) c = false;
        settings.input_type = kCommaSeparated;
    }

    // The base line with the overrides, in the case's input type.
    static std::string build_line(const RuleCase& c) {
        const char* values[32];
        for (int i = 0; i < 32; ++i) values[i] = kBase[i];
        for (const Override& o : c.set) values[o.field] = o.value;
        std::string line;
        for (int i = 0; i < 32; ++i) {
            std::string v = values[i];
            if (c.input == kFixedLength) {
                const FLD& fld = record.field_table[i];
                EXPECT_LE(v.size(), static_cast<size_t>(fld.width)) << fld.name;
                v.resize(fld.width, ' ');
            } else if (i > 0) {
                line += ',';
            }
            line += v;
        }
        return line;
    }

    // Sets the switches, loads the line and runs the field's rule function.
    static unsigned run_rule(const RuleCase& c) {
        for (bool& flag : settings.country) flag = false;
        for (int n : c.countries) settings.country[n] = true;
        settings.ignored_rule_count = 0;
        for (unsigned r : c.ignored) settings.ignored_rules[settings.ignored_rule_count++] = r;
        settings.input_type = c.input;
        load_current_line(build_line(c));
        run.current_field_index = c.field;
        run.current_severity = -1;
        return record.field_table[c.field].rule_function();
    }

    // Runs every case of a table and checks the rule, its severity, that the
    // rule belongs to the field in the rule table, and the text when given.
    static void check_cases(const std::vector<RuleCase>& cases) {
        for (const RuleCase& c : cases) {
            SCOPED_TRACE(c.name);
            unsigned got = run_rule(c);
            EXPECT_EQ(got, c.expected);
            if (got != c.expected) continue;
            if (got == 0) {
                EXPECT_EQ(run.current_severity, 0);
                continue;
            }
            EXPECT_EQ(run.current_severity, got == 29100 ? 9 : 99);
            bool belongs = false;
            for (int r = 0; r < record.rule_count; ++r)
                if (record.rule_table[r].rule_number == static_cast<int32_t>(got))
                    belongs = record.rule_table[r].field_number == c.field + 1;
            EXPECT_TRUE(belongs) << "rule " << got << " is not a rule of field " << c.field + 1;
            if (c.text) {
                EXPECT_STREQ(run.english_text, c.text);
            }
        }
    }
};

}  // namespace contract_test
