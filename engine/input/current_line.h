// The current line: where each field of the record lies in the line buffer,
// and what the checks and the record have worked out about the line, in one
// object with one line counter.  Every answer kept here carries the number of
// the line it belongs to, so that a new line (start_line) leaves all of them
// stale at once; the views are rewritten whole by every cut of a line.
#pragma once

#include <cstdint>

#include "base/thread_local.h"
#include "run/record_definition.h"

// The fields of a record that have a view: all of them.
constexpr int kViewedFields = kMaxFields;

// Where a field of the current line lies: field_value is `value_length`
// characters from `data`, field_text the first `text_length` of them (the
// value cut to the field's width).  `data` points into the line buffer.
struct FieldView {
    uint32_t value_length;
    uint32_t text_length;
    const char* data;
};

// What the date checks answer for a field (dates.cpp).
struct DateAnswer {
    uint32_t line;       // the line it belongs to
    int8_t form;         // 0: no written form; 1: a form but no valid date; 2: a valid date
    bool eight_digits;   // the value is eight digits (the compact form)
    uint32_t year, month, day;  // the date read (0, 0, 0 unless a valid date)
    int32_t key;         // field_date_key's answer
};

// field_number's answer for a field (dates.cpp).
struct NumberAnswer {
    uint32_t line;  // the line it belongs to
    int32_t number;
};

// The fixed-length layout as the line loop cuts plain lines by it: where each
// field's last character stands, prepared once a run (prepare_fixed_layout),
// and which fields the last plain cut trimmed.
struct FixedLayout {
    bool ready = false;
    int count = 0;
    int32_t line_end = 0;  // a line this long holds every field whole
    int32_t last[kViewedFields] = {};
    FieldView whole[kViewedFields] = {};  // each field's view when the field is whole
    // The same positions as bits, 16 characters a mask, and the field whose
    // last character stands at each marked position.
    uint16_t last_marks[kLineBufferSize / 16 + 4] = {};  // (zero past the last field, a word beyond)
    uint8_t field_ending_at[kLineBufferSize] = {};
    // The fields the last plain cut trimmed, when the views are those of that
    // cut (a plain cut then puts back only those).
    bool views_from_plain_cut = false;
    uint8_t trimmed[kViewedFields] = {};
    int trimmed_count = 0;
};

struct LineState {
    uint32_t number = 1;  // counts the lines; each answer below holds the number of its line
    // Where each field starts in the line buffer as the last cut of a
    // separated line left it (a cut writes every field's).
    int32_t starts[kMaxFields] = {};
    // The views of the record's fields (the first kViewedFields), as the last
    // cut of the line left them.
    FieldView views[kViewedFields] = {};
    // The checks' answers for the fields, each worked out on the first
    // question in its line: the rule functions ask for the same fields'
    // dates and numbers several times.
    DateAnswer dates[kViewedFields] = {};
    NumberAnswer numbers[kViewedFields] = {};
    // The record's own yes/no facts about the line, one bit each, as the
    // record works them out on its first question (record_facts).
    uint32_t facts_line = 0;
    uint64_t facts = 0;
    FixedLayout fixed;
    // A worker of a run on several threads (run/parallel.h): the starts its
    // part began from, and whether a line of the part read its fields at
    // them (a line that no cut reaches, before a cut changed them).
    const int32_t* part_starts = nullptr;
    bool part_read_starts = false;
};

extern constinit VARN_THREAD_LOCAL LineState current_line;

// A new line is in the line buffer: every answer kept for the last one is
// stale.  (The cut that follows rewrites the views.)
inline void start_line() { ++current_line.number; }

// The record's facts about the current line, as `work_out` gives them, worked
// out on the first question in the line.
inline uint64_t record_facts(uint64_t (*work_out)()) {
    if (current_line.facts_line != current_line.number) {
        current_line.facts = work_out();
        current_line.facts_line = current_line.number;
    }
    return current_line.facts;
}
