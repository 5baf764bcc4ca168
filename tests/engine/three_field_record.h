// A record of three fields of these tests' own, swapped in for the record
// the tests are linked with: RECID (5), CODE (3) and WHEN (8, a date field),
// comma separated.  Each field's rule function answers what the test set
// in `answers` (rule 0: nothing broken), so that the engine's validation,
// counting and database form can be driven field by field.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/input/field_access.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"

namespace three_field {

constexpr int kRecid = 0, kCode = 1, kWhen = 2;

// What the rule function of each field reports, and how often it ran.
struct Answer {
    unsigned rule = 0;
    int severity = 0;
    int calls = 0;
};
inline Answer answers[3];

template <int field>
unsigned rule_of() {
    Answer& a = answers[field];
    ++a.calls;
    run.current_severity = 0;
    if (a.rule == 0) return 0;
    return report_rule(RuleEntry{field + 1, static_cast<int32_t>(a.rule), a.severity, "English text"});
}

inline int never_applies(int) {
    return 0;
}

class ThreeFieldRecord : public ::testing::Test {
public:
    void SetUp() override {
        saved_record_ = record;
        reset();
    }
    void TearDown() override {
        record = saved_record_;
        settings = Settings();
        run = RunState();
    }

    // The three fields and four rules as compiled, fresh settings and run
    // state, and rule functions that break nothing.
    void reset() {
        fields_[kRecid] = {1, "RECID", 1, 5, 0, 1, rule_of<kRecid>, applies_for_flag_zero};
        fields_[kCode] = {2, "CODE", 1, 3, 5, 1, rule_of<kCode>, applies_for_flag_zero};
        fields_[kWhen] = {3, "WHEN", kDateField, 8, 8, 1, rule_of<kWhen>, applies_for_flag_zero};
        // Rule 20001 has two rows: the first one is the one counted.
        rules_[0] = rule_row(kCode, 20001, 99, "English text");
        rules_[1] = rule_row(kCode, 20001, 99, "English text");
        rules_[2] = rule_row(kCode, 20002, 9, "English text");
        rules_[3] = rule_row(kWhen, 20003, 99, "English text");
        record.field_table = fields_;
        record.field_count = 3;
        record.rule_table = rules_;
        record.rule_count = 4;
        record.id_field_index = kCode;
        for (Answer& a : answers) a = Answer();
        settings = Settings();
        run = RunState();
    }

    RecordDefinition saved_record_;
    FLD fields_[3];
    RuleEntry rules_[4];
};

}  // namespace three_field
