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

struct TextSet;  // hash index of a value list (text_set.h)

// A list of texts in load order: a field's valid entries, the SUBJCODE list or
// the POSTCODE list.  Filled once at start by the list loader; searched by the
// value checks through `index`, which answers exactly as a first-match linear
// search of `entries` would.
struct ValueList {
    uint32_t count = 0;             // entries loaded
    uint32_t capacity = 0;          // slots, as the allocation step counts them
    const char** entries = nullptr; // the texts, in load order (string pool)
    uint32_t slots = 0;             // room in `entries` (0: no array yet)
    TextSet* index = nullptr;       // membership index over `entries`
    uint64_t chars[4] = {0, 0, 0, 0};  // bit c set: byte c occurs in some entry
};

// Field descriptor.  The program reports its shape as 60 bytes ("Sizeof FLD").
// The kind of a date field, shown as dd/mm/yyyy in the database output form.
constexpr int32_t kDateField = 3;

struct FLD {
    int32_t number;           // 1-based field number, printed "%03u"
    char name[16];            // field name, NUL-padded (RECID, INSTID ...)
    int32_t kind;             // 3: date field; 0 and 1: text; 2: lookup column
    int32_t width;            // characters in the fixed-length layout
    int32_t start_offset;     // 0-based position in the line buffer
    int32_t g5_visible;       // 0: masked with "#" under -g5 in the database form
    RuleFunction rule_function;
    ApplicabilityFunction applicability_function;
    ValueList valid_entries;  // run time: the field's valid-entries list
    int32_t i_mark;           // run time: set by -i<nnn>
};

// The size of an FLD as the program reports it.
constexpr unsigned kReportedFldSize = 60;

// One rule of the rule table, in the order of the rules summary.  The row is
// the one place that gives a rule's number, severity and English text: the
// rule function that reports the rule reads them from it (broken, checks.h).
struct RuleEntry {
    int32_t field_number;      // `number` of the field whose rule function reports it
    int32_t rule_number;       // five digits
    int32_t severity;          // as compiled; overwritten by the latest break
    uint32_t hit_count;        // breaks reported
    const char* english_text;  // the text a break of the rule reports
};

// A row of a record's rule table as the record writes it: the field by its
// 0-based index, the rule number, the severity and the English text.
constexpr RuleEntry rule_row(int field_index, int32_t rule_number, int32_t severity, const char* english_text) {
    return {field_index + 1, rule_number, severity, 0, english_text};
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
    char error_file_name[12];        // third character becomes "1" under -g6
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
    FLD* field_table;                // field_count entries
    RuleEntry* rule_table;           // rule_count entries
    const char* const* field_notes;  // what each field holds, one text per field (the reference)
};

// The record definition this program is linked with.
extern RecordDefinition record;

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
};

extern RunState run;

// Reports the rule of `row` as the current line's broken rule: copies its
// English text into the English text buffer, sets the current severity to
// its severity and returns its number (see broken in checks.h, which asks -j
// first).
unsigned report_rule(const RuleEntry& row);
