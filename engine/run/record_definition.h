// The record definition model and the shared run state.
//
// A program links the engine with exactly one record definition: the global
// `record` (a RecordDefinition with its field table and rule table), defined by
// records/contract or records/person.  The engine reaches it directly.  The run
// state `run` is the process-wide state that the driver, the reports and the rule
// functions hand each other (line number, current field, current severity ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/thread_local.h"

// A field's rule function: applies the field's rules to the current line and
// returns the number of the first broken rule that is not ignored, or 0.
using RuleFunction = unsigned (*)();
// A field's applicability function: 1 when the field applies for the flag.
using ApplicabilityFunction = int (*)(int flag);

// A fixed-size, NUL-padded name of the record definition or run state as a
// view: up to its first NUL, or the whole array.
template <size_t N>
std::string_view fixed_text(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// Field descriptor.  The program reports its shape as 60 bytes ("Sizeof FLD").
// The kind of a date field, shown as dd/mm/yyyy in the database output form.
constexpr int32_t kDateField = 3;

struct FLD {
    int32_t number;           // 1-based field number, printed "%03u"
    char name[16];            // field name, NUL-padded (RECID, INSTID ...)
    int32_t kind;             // 3: date field; 0 and 1: text; 2: lookup column
    int32_t width;            // characters in the fixed-length layout
    int32_t start_offset;     // 0-based position in the fixed-length layout
    int32_t g5_visible;       // 0: masked with "#" under -g5 in the database form
    RuleFunction rule_function;
    ApplicabilityFunction applicability_function;
};

// The most fields and rules a record definition has; what a run keeps per
// field or per rule is kept in arrays of these sizes.
constexpr int kMaxFields = 64;
constexpr int kMaxRules = 256;

// The size of an FLD as the program reports it.
constexpr unsigned kReportedFldSize = 60;

// One rule of the rule table, in the order of the rules summary.  The row is
// the one place that gives a rule's number, severity and English text: the
// rule function that reports the rule reads them from it (broken, checks.h).
// What a run counts of a rule (its breaks, the severity it last broke with)
// is the run's, by row (RunState).
struct RuleEntry {
    int32_t field_number;      // `number` of the field whose rule function reports it
    int32_t rule_number;       // five digits
    int32_t severity;          // as compiled
    const char* english_text;  // the text a break of the rule reports
};

// A row of a record's rule table as the record writes it: the field by its
// 0-based index, the rule number, the severity and the English text.
constexpr RuleEntry rule_row(int field_index, int32_t rule_number, int32_t severity, const char* english_text) {
    return {field_index + 1, rule_number, severity, english_text};
}

// Called while compiling only when a rule number has no row: being no
// constexpr function, it stops the build there.
void no_row_has_this_rule_number();

// The row of `rows` with this rule number, looked up while compiling: a
// number that no row has does not compile.
template <size_t N>
consteval const RuleEntry& row_of(const RuleEntry (&rows)[N], int32_t rule_number) {
    for (const RuleEntry& row : rows)
        if (row.rule_number == rule_number) return row;
    no_row_has_this_rule_number();
    return rows[0];
}

struct RecordDefinition {
    int32_t record_number;           // 40 for contracts, 30 for persons
    char record_type_code[8];        // "71040" / "71030"
    int32_t record_length;           // characters of a fixed-length line
    int32_t field_count;
    int32_t rule_count;
    char valid_entries_file_name[12];
    char error_file_name[12];        // as compiled (a run under -g6 writes RunState's)
    char error_text_store_name[12];
    char errors_extension[8];
    char rules_extension[8];         // part of the block; no file is opened with it
    char warnings_extension[12];
    char summary_extension[12];
    char status_extension[8];
    char rule_text_file_name[12];
    int32_t id_field_index;          // 0-based index of the field that identifies a line
    int32_t ownstu_field_index;
    int32_t ownpsd_field_index;
    // Compiled-in settings.
    int32_t load_postcodes;
    int32_t load_subjcodes;
    char rules_version[4];
    char date_written[20];
    // The tables.
    const FLD* field_table;          // field_count entries (at most kMaxFields)
    const RuleEntry* rule_table;     // rule_count entries (at most kMaxRules)
    const char* const* field_notes;  // what each field holds, one text per field (the reference)
    // What the reports and the field count check make of the record.
    int32_t own_columns;             // 1: error lines carry the Ownstu and OwnPsd columns
    int32_t short_line_allowance;    // fields a line may lack and still be whole
};

// The record definition the run validates: a copy of one of the constant
// definitions (records/records.h), put in place when the run starts.
extern constinit VARN_THREAD_LOCAL RecordDefinition record;

// Puts the definition in place as `record`.
void use_record(const RecordDefinition& definition);

// The applicability function every field of both records uses: 1 for flag 0.
int applies_for_flag_zero(int flag);

// The engine's version, "2.27".
extern const char* const program_version;

// Size of the line buffer as the line reader sees it; the buffer itself is
// longer and all zero past the line, so that any field offset reads safely.
constexpr int kLineBufferSize = 4096;
// Longest piece of a line that one read delivers.
constexpr int kLinePiece = 4094;
// Offset in the line buffer that always holds NUL: a field that a separated
// line does not reach starts here and reads as empty.
constexpr int kEmptyFieldOffset = kLineBufferSize - 1;
// The line buffer with its zero tail (field_part may read up to 1024 past any
// start offset).
constexpr int kLineBufferAllocated = kLineBufferSize + 2048;

struct RunState {
    uint32_t line_number = 0;          // current data line, from 1; lines processed after the loop
    int32_t current_field_index = 0;   // field being validated
    int32_t current_severity = 0;      // severity the last rule function reported
    char english_text[512] = {};       // English text of the rule last reported
    char line_buffer[kLineBufferAllocated] = {};  // the current line, split in place
    int32_t line_length = 0;           // length of the current line (see the driver)
    uint32_t error_count = 0;          // broken rules of severity 10 or more
    uint32_t warning_count = 0;        // counted broken rules of severity 9 or less
    int8_t checksum = 0;               // XOR of every non-white-space character
    char institution_identifier[8] = {};  // text of the second field of line 1
    uint32_t start_time = 0;
    uint32_t end_time = 0;
    char status_file_name[32] = {};
    char error_file_name[12] = {};        // the record's, with its third character "1" under -g6
    uint8_t failure = 0;                  // the Failure noted (fatal.h); 0 for none
    uint64_t line_offset = 0;             // where the current line starts in the data file
    uint32_t lines_read = 0;              // lines the line loop has taken, the current one included
    bool stopped_at_limit = false;        // the maximum number of errors ended the line loop
    bool lines_done = false;              // the line loop came to its end (the file's, or the limit)
    bool stopped_by_structure_error = false;  // a data structure error ended the run
    uint32_t structure_errors = 0;        // data structure errors reported
    // Per row of the rule table: the breaks counted, and the severity of the
    // last one.
    uint32_t rule_hits[kMaxRules] = {};
    int32_t rule_severity[kMaxRules] = {};
};

// The run state at the start of a run of the record: all zero but the error
// file name, the record's own.
void start_run_state();

extern constinit VARN_THREAD_LOCAL RunState run;

// Reports the rule of `row` as the current line's broken rule: copies its
// English text into the English text buffer, sets the current severity to
// its severity and returns its number (see broken in checks.h, which asks -j
// first).
unsigned report_rule(const RuleEntry& row);
