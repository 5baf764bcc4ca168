// Field validation: running a field's rule function on the current line and
// counting what it reports.  The error lines themselves are report.h's.
#pragma once

#include "run/record_definition.h"
#include "run/settings.h"

// A field (by its 0-based index) is validated when its -i mark and -n agree:
// without -n every field but the marked ones, with -n only the marked ones.
inline bool field_is_validated(int index) {
    return (settings.i_mark[index] != 0) == settings.only_marked_fields;
}

// The row of the rule table holding rule number r (the first such row), or -1.
int find_rule_row(const RuleEntry* rules, unsigned r);

// Writes the error lines of the result of field `index`'s rule function
// (rule r, severity s) and counts the break: the rule's hits and last
// severity (the run's, by row of `rules`), then the error count (s above 9)
// or the warning count.  Returns r for an error, else 0.
unsigned report_rule_result(int index, const RuleEntry* rules, unsigned r, int s);

// Runs `rule_function`, the rule function of field `index`, on the current
// line; reports and counts its result.  `verbose` is settings.verbose (a line
// for every field).  Returns the rule number when an error (severity above
// 9) was broken, else 0.
inline unsigned apply_rule_function(int index, RuleFunction rule_function, const RuleEntry* rules, bool verbose) {
    run.current_severity = 0;
    const unsigned r = rule_function();
    const int s = run.current_severity;
    // Nothing broken and nothing to show: the common case.
    if ((r | static_cast<unsigned>(s)) == 0 && !verbose) return 0;
    return report_rule_result(index, rules, r, s);
}

// Validates field `index` of the current line when field_is_validated
// (apply_rule_function with the field's own rule function); else 0.
inline unsigned validate_field(int index, const RuleEntry* rules) {
    if (!field_is_validated(index)) return 0;
    return apply_rule_function(index, record.field_table[index].rule_function, rules, settings.verbose);
}
