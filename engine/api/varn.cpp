// The library's calls: a run of the validator of a record, as varn.h says.
#include "api/varn.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "records/records.h"
#include "reports/output.h"
#include "reports/report.h"
#include "run/driver.h"
#include "run/fatal.h"
#include "run/record_definition.h"

namespace {

// The records the library carries.
const RecordDefinition* const kRecords[] = {&contract_definition, &person_definition};

const RecordDefinition* record_of(const char* code) {
    // A null code gives the same nullptr as an unknown one, so callers only have to test the
    // result.
    if (code == nullptr) return nullptr;
    for (const RecordDefinition* r : kRecords)
        if (fixed_text(r->record_type_code) == code) return r;
    return nullptr;
}

// What the run came to, for the caller's totals.
void hand_totals(const varn_callbacks* callbacks, int status) {
    // The totals come from the shared record and run, not from arguments, so this has to follow
    // run_validator and precede the next run.
    if (callbacks == nullptr || callbacks->totals == nullptr) return;
    std::vector<varn_rule_count> rules;
    // Entry i of the rule table pairs with run.rule_hits[i]; the second bound keeps the index
    // below kMaxRules.
    for (int i = 0; i < record.rule_count && i < kMaxRules; ++i) {
        const RuleEntry& e = record.rule_table[i];
        rules.push_back({static_cast<unsigned>(e.rule_number), e.field_number, e.severity, run.rule_hits[i]});
    }
    // This named copy, like the rules vector, owns what totals points to. Both end with this
    // function, so the callback must copy whatever it wants to keep.
    const std::string message(failure_message());
    varn_totals totals{};
    totals.status = status;
    totals.lines = run.lines_read;
    totals.errors = run.error_count;
    totals.warnings = run.warning_count;
    totals.stopped_at_limit = run.stopped_at_limit ? 1 : 0;
    totals.data_structure_error = run.structure_errors != 0 ? 1 : 0;
    // The failure row is looked up only after a failed run; otherwise the code is 0.
    totals.internal_error = run_failed() ? failure_row(run_failure()).code : 0;
    totals.message = message.c_str();
    totals.rules = rules.data();
    totals.rule_count = rules.size();
    callbacks->totals(callbacks->context, &totals);
}

// A call that cannot run at all (a record the library does not have).
int refuse(const varn_callbacks* callbacks, const char* code) {
    if (callbacks == nullptr || callbacks->totals == nullptr) return -1;
    // A null code is replaced by empty text, since a std::string cannot be built from a null
    // pointer.
    const std::string message = std::string("Unknown record: ") + (code != nullptr ? code : "");
    varn_totals totals{};
    totals.status = -1;
    totals.internal_error = IERR_USAGE;
    totals.message = message.c_str();
    callbacks->totals(callbacks->context, &totals);
    return -1;
}

}  // namespace

extern "C" const char* varn_version(void) { return program_version; }

extern "C" const char* varn_rules_version(const char* code) {
    const RecordDefinition* r = record_of(code);
    return r != nullptr ? r->rules_version : nullptr;
}

extern "C" int varn_validate(const char* code, int argc, const char* const* argv, const char* folder,
                             const varn_callbacks* callbacks) {
    const RecordDefinition* r = record_of(code);
    if (r == nullptr) return refuse(callbacks, code);
    use_record(*r);
    out_use_console(callbacks != nullptr ? callbacks->console : nullptr,
                    callbacks != nullptr ? callbacks->context : nullptr);
    use_finding_sink(callbacks != nullptr ? callbacks->finding : nullptr,
                     callbacks != nullptr ? callbacks->context : nullptr);
    // Stays -1 if run_validator throws. If hand_totals throws instead, the run's own status is
    // already stored and is still returned.
    int status = -1;
    try {
        status = run_validator(argc, argv, folder);
        hand_totals(callbacks, status);
    } catch (...) {
        // Nothing of the run may cross into a caller of C.
    }
    // Reached after an exception too, as the catch swallows it, so the caller's callbacks and
    // context do not stay registered once this call returns.
    out_use_console(nullptr, nullptr);
    use_finding_sink(nullptr, nullptr);
    return status;
}
