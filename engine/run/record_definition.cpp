// The shared run state, the engine's version and the helpers every record
// definition uses.
#include "run/record_definition.h"

#include "base/thread_local.h"

#include <cstring>

// Holds the run state and the record definition in use; use_record must come before
// start_run_state, which takes the error file name from the record.
constinit VARN_THREAD_LOCAL RunState run;
constinit VARN_THREAD_LOCAL RecordDefinition record{};

void use_record(const RecordDefinition& definition) { record = definition; }

const char* const program_version = "2.27";

int applies_for_flag_zero(int flag) { return flag == 0 ? 1 : 0; }

void start_run_state() {
    run = RunState();
    std::memcpy(run.error_file_name, record.error_file_name, sizeof run.error_file_name);
}

unsigned report_rule(const RuleEntry& row) {
    const char* english_text = row.english_text != nullptr ? row.english_text : "";
    size_t n = std::strlen(english_text);
    // A text of 512 characters or more is cut to 511, keeping a byte for the NUL.
    if (n >= sizeof run.english_text) n = sizeof run.english_text - 1;
    std::memcpy(run.english_text, english_text, n);
    run.english_text[n] = '\0';
    run.current_severity = row.severity;
    // Break counts in rule_hits stay untouched here.
    return static_cast<unsigned>(row.rule_number);
}
