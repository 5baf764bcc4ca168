// The record reader and field access.
//
// The splitters cut the current line in the line buffer into fields in place
// (NUL where a field ends) and record where each field starts (the starts
// of the current line, current_line.h).
// The getters give the text of a field of the current line from the views
// the cut wrote (current_line.h).  The *_view forms return views into the
// line buffer (no copy), valid until the next line is read; the plain forms
// copy into a buffer of their own that the next call of the same getter
// overwrites.
#pragma once

#include <cstdint>
#include <string_view>

#include "input/current_line.h"
#include "run/record_definition.h"
#include "run/settings.h"

// Splits a comma-separated line over `count` entries of `fields`, writing
// where each entry starts into `starts` (the record's own table:
// current_line.starts).  Returns the number of fields found (1 to count), or
// -1 for a misplaced double quote.  Entries the line does not reach start at
// the line's end (read as empty).  `length`, when given, is strlen(line),
// which the caller knows.
int split_comma_separated(const FLD* fields, int32_t* starts, int count, char* line, int length = -1);

// Splits a tab-separated line over the record's field table.  Once the count
// reaches the field count, later tabs are data of the last field.
int split_tab_separated(char* line);

// Fixed-length input: trims the trailing white space of every leading field
// that lies wholly within the line and returns how many there are.
int count_full_fields(char* line);
// The same for a line known to be plain (every byte of its length from 32 to
// 127: no NUL, and no white space but the blank), as the line loop knows it.
int count_full_plain_fields(char* line);
// Notes the fixed-length positions of the record's fields for
// count_full_plain_fields; the line loop calls it once, as the positions do
// not change during a run.  (Without it, or after a position changes, call
// it again: count_full_plain_fields cuts by the noted positions.)
void prepare_fixed_layout();

// A line that no splitter cuts (the line loop's empty line): the fields read
// the line buffer from where their starts stand.
void view_uncut_line();

// Every field starts where the fixed-length layout puts it (a run's start:
// no line has been cut yet).
void reset_field_starts();

// Maximum length of a field value in separated input.
constexpr int kMaxFieldValue = 1024;

// The view of a field of the current line.  Every cut of a line (each
// splitter, view_uncut_line) writes the views of all the record's fields, so
// they are the current line's; a field past the viewed ones is worked out
// from the line buffer (a view that lasts until the next such field is asked).
const FieldView& view_beyond_viewed_fields(int index);
inline const FieldView& view_of(int index) {
    if (static_cast<unsigned>(index) < static_cast<unsigned>(kViewedFields)) return current_line.views[index];
    return view_beyond_viewed_fields(index);
}

// The field's whole value: fixed-length input as field_text; separated input
// up to the NUL that ends the field, at most 1024 characters.
inline std::string_view field_value_view(int index) {
    const FieldView& v = view_of(index);
    return std::string_view(v.data, v.value_length);
}

// The field's text cut to its width.
inline std::string_view field_text_view(int index) {
    const FieldView& v = view_of(index);
    return std::string_view(v.data, v.text_length);
}

// Up to `length` characters from position `start` of the field (stops at NUL).
std::string_view field_part_view_slow(int index, int start, int length);
inline std::string_view field_part_view(int index, int start, int length) {
    // Within the field's value the characters are the value's own.
    std::string_view v = field_value_view(index);
    if (start >= 0 && length > 0 && static_cast<size_t>(start) + static_cast<size_t>(length) <= v.size())
        return v.substr(static_cast<size_t>(start), static_cast<size_t>(length));
    if (start >= 0 && length > 0 && static_cast<size_t>(start) <= v.size() && v.size() < static_cast<size_t>(kMaxFieldValue) &&
        settings.input_type != kFixedLength)
        return v.substr(static_cast<size_t>(start));  // the value's NUL ends it
    return field_part_view_slow(index, start, length);
}

const char* field_text(int index);
const char* field_value(int index);
const char* field_part(int index, int start, int length);

// The 0-based index of the field with that name (exact comparison), or 0.
int field_index(std::string_view name);

// The named country numbers of -g1 to -g4 (5 and 6 have no name).
enum Country : int { kEngland = 1, kScotland = 2, kWales = 3, kNorthernIreland = 4 };

// 1 if -g (or -l) gave the country number n (1 to 6), else 0.
inline int country_selected(int n) { return n >= 1 && n <= 6 && settings.country[n] ? 1 : 0; }

// Puts the text into the line buffer as the current line (no line-end
// handling, no character check) and splits it by the input type of the
// settings.  Returns the splitter's count.  For tests and fuzzing.
int load_current_line(std::string_view text);
