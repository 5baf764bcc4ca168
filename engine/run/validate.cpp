// Field validation: the rule-row look-up and the counting of broken rules.
#include "run/validate.h"

#include <cstdint>

#include "base/thread_local.h"
#include "reports/report.h"

namespace {

// Row of each rule number below 65536 in the rule table, for the table and
// rule count it was built from: the answers of a linear search from the
// first row, in O(1).
constexpr uint32_t kRuleIndexSize = 1u << 16;
VARN_THREAD_LOCAL int16_t rule_rows[kRuleIndexSize];
VARN_THREAD_LOCAL const RuleEntry* rule_rows_table = nullptr;
VARN_THREAD_LOCAL int32_t rule_rows_count = -1;

[[gnu::noinline]] void build_rule_rows(const RuleEntry* rules) {
    for (int16_t& row : rule_rows) row = -1;
    for (int i = record.rule_count - 1; i >= 0; --i) {
        const uint32_t n = static_cast<uint32_t>(rules[i].rule_number);
        if (n < kRuleIndexSize) rule_rows[n] = static_cast<int16_t>(i);
    }
    rule_rows_table = rules;
    rule_rows_count = record.rule_count;
}

// A rule number of 65536 or more, searched for from the first row.  (This
// and the table's making are out of line, so that find_rule_row's usual
// path is one look-up where it is called.)
[[gnu::noinline]] int find_large_rule_row(const RuleEntry* rules, unsigned r) {
    for (int i = 0; i < record.rule_count; ++i)
        if (static_cast<unsigned>(rules[i].rule_number) == r) return i;
    return -1;
}

}  // namespace

int find_rule_row(const RuleEntry* rules, unsigned r) {
    if (rules != rule_rows_table || record.rule_count != rule_rows_count) build_rule_rows(rules);
    if (r < kRuleIndexSize) return rule_rows[r];
    return find_large_rule_row(rules, r);
}

unsigned report_rule_result(int index, const RuleEntry* rules, unsigned r, int s) {
    // The lines come first: the .WARNINGS file is limited by the warning
    // count before this break is counted.
    const int row = find_rule_row(rules, r);
    if (write_error_lines(index, row, r, s) && r != 0 && findings_wanted()) report_finding(index, row, r, s);
    if (r == 0) return 0;
    if (row >= 0) {
        run.rule_hits[row]++;
        run.rule_severity[row] = s;
    }
    if (s > 9) {
        run.error_count++;
        return r;
    }
    if (settings.database_mode || static_cast<uint32_t>(s) >= settings.warning_level) run.warning_count++;
    return 0;
}
