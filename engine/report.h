// Field validation, error lines, report headers, the rules summary, the end
// of run and the database-input output form.
#pragma once

#include <cstdint>

#include "output.h"
#include "record_definition.h"
#include "settings.h"

// The streams of a run, opened by the driver.
struct ReportStreams {
    OutStream* report = nullptr;   // the error file, or standard error in database mode
    OutStream errors;              // database mode: NNNNNNNN.ERRORS
    OutStream warnings;            // database mode: NNNNNNNN.WARNINGS
    OutStream summary;             // database mode: NNNNNNNN.SUMMARY
    OutStream database_output;     // database mode: the -o file
    OutStream error_file;          // normal run: 71040.err / 71030.err
};

extern ReportStreams streams;

// Writes the error lines of the chosen layout for the result of field
// `index`'s rule function (rule r, severity s) and counts the broken rule.
unsigned report_field(int index, RuleEntry* rules, unsigned r, int s);

// Runs `rule_function`, the rule function of field `index`, on the current
// line, writes the error lines of the chosen layout and counts the broken
// rule.  `verbose` is settings.verbose (every field reported).  Returns the
// rule number when an error (severity above 9) was broken, else 0.
inline unsigned apply_rule_function(int index, RuleFunction rule_function, RuleEntry* rules, bool verbose) {
    run.current_severity = 0;
    const unsigned r = rule_function();
    const int s = run.current_severity;
    // Nothing broken and nothing to show: the common case.
    if ((r | static_cast<unsigned>(s)) == 0 && !verbose) return 0;
    return report_field(index, rules, r, s);
}

// A field is validated when its -i mark and -n agree.
inline bool field_is_validated(const FLD& f) { return (f.i_mark != 0) == settings.only_marked_fields; }

// Validates field `index` of the current line when field_is_validated
// (apply_rule_function with the field's own rule function); else 0.
inline unsigned validate_field(int index, RuleEntry* rules) {
    const FLD& f = record.field_table[index];
    if (!field_is_validated(f)) return 0;
    return apply_rule_function(index, f.rule_function, rules, settings.verbose);
}

// Writes the column titles once, before the first line.
void write_report_header();

// Database mode, after the last line: the .SUMMARY file and the endings of the
// .ERRORS and .WARNINGS files.
void write_rules_summary(RuleEntry* rules, FLD* fields);

// The last step of a run: totals, status keys, control file, action notes.
void finish_run(int argc, char** argv);

// Database mode: writes the piece of the database output line for a field.
int write_database_field(unsigned result, int index, OutStream& output);

// A text of n copies of c (n of 0: empty), in a shared buffer.
const char* fill_text(int n, char c);
