// The database-input output form: the piece of each field of a line.
#include "reports/database_form.h"

#include <cassert>
#include <span>
#include <cstdint>
#include <vector>

#include "base/thread_local.h"
#include "checks/checks.h"
#include "input/current_line.h"
#include "input/field_access.h"
#include "run/record_definition.h"
#include "run/settings.h"
#include "run/validate.h"

namespace {

// What the form writes for a field, as far as it is known before the first
// line.
enum FieldPiece : uint8_t {
    kWordText,        // its text in a width of at most 8 (LineWriter::field_left, one word), or "$"
    kNarrowText,      // the same in a width of at most 32 (four words)
    kText,            // its text, in a wider width (or a field past the viewed ones)
    kDate,            // a date field: its date text
    kAppliesPerLine,  // the text or date text where field_applies answers 1 for the line, else "#"
    kMasked,          // "#" on every line (-g5)
};

// field_applies answers 1 for every line when the field's applicability
// function answers 1 for the flag 0 (the answer it falls back on), which it
// does the same on every line; only the other fields need it asked line by
// line.  Under -g5 a field whose g5 visible member is 0 is hidden.
FieldPiece work_out_piece(const FLD& f, int index) {
    if (country_selected(5) && f.g5_visible == 0) return kMasked;
    if (f.applicability_function(0) == 0) return kAppliesPerLine;
    if (f.kind == kDateField) return kDate;
    if (f.width < 0 || f.width > static_cast<int32_t>(kShortText) || index >= kViewedFields) return kText;
    return f.width <= 8 ? kWordText : kNarrowText;
}

// A field as the loop over a line's fields takes it, worked out before the
// first line: none of it changes during a run.
struct FormField {
    RuleFunction rule_function;  // no_rules for a field not validated (-i, -n)
    const FieldView* view;       // the field's view in the current line (a narrow text)
    int32_t index;
    uint32_t width;  // the field's width (0 for a negative one)
    FieldPiece piece;
};
VARN_THREAD_LOCAL FormField form_fields[kMaxFields];
VARN_THREAD_LOCAL int form_field_count = -1;  // -1: not prepared

// "%07lu" of the batch number, made once.
VARN_THREAD_LOCAL DigitsMemo batch_number_7;

// The rule function of a field that is not validated: it breaks nothing,
// so that nothing is written or counted for the field.  (Database mode runs
// without -v, which the driver forces off; with -v a field that broke
// nothing has a line of its own.)
unsigned no_rules() { return 0; }

FormField work_out_form_field(int index) {
    const FLD& f = record.field_table[index];
    const FieldPiece piece = work_out_piece(f, index);
    return {field_is_validated(index) ? f.rule_function : no_rules,
            piece == kWordText || piece == kNarrowText ? &current_line.views[index] : nullptr, index,
            f.width > 0 ? static_cast<uint32_t>(f.width) : 0, piece};
}

// Every piece but a narrow text's: "#" where the field does not apply, "$"
// for an error, else the field's text (at most its width, so the piece is
// always `width` characters) left-justified in the width; a date field
// shows its date text instead: "31/12/9999" for the special date, ten
// blanks for a value that is no valid date.
// (Out of the loop, taking and giving back the writer by value, so that
// the loop keeps the writer in registers.)
[[gnu::noinline]] LineWriter put_other_piece(unsigned result, const FormField& f, LineWriter line) {
    line.need(kShortText);  // every piece but a narrow text takes room
    if (f.piece == kMasked || (f.piece == kAppliesPerLine && !field_applies(f.index))) {
        line.fill('#', f.width);
    } else if (result != 0) {
        line.fill('$', f.width);
    } else if (record.field_table[f.index].kind != kDateField) {
        line.left(field_text_view(f.index), f.width);
    } else {
        const std::string_view date = field_date_text(f.index);
        if (date == "99/99/9999")
            line.literal("31/12/9999");
        else if (date.empty())
            line.literal("          ");
        else
            line.text(date);
    }
    return line;
}

// The piece of a narrow field: its text, or for an error the empty text
// filled with "$".
template <size_t words>
[[gnu::always_inline]] inline void put_narrow_text(unsigned result, const FormField& f, LineWriter& line) {
    const FieldView& v = *f.view;
    line.field_left<words>(std::string_view(v.data, result == 0 ? v.text_length : 0), f.width,
                           result == 0 ? ' ' : '$');
}

// The piece of a field of the current line; `result` is validate_field's
// answer for it: an error's rule number masks the field with "$".
[[gnu::always_inline]] inline void put_field(unsigned result, const FormField& f, LineWriter& line) {
    if (f.piece == kWordText) put_narrow_text<1>(result, f, line);
    else if (f.piece == kNarrowText) put_narrow_text<4>(result, f, line);
    else line = put_other_piece(result, f, line);
}

}  // namespace

void prepare_database_form() {
    // A narrow text takes no room of its own (LineWriter::field_left): the
    // narrow texts after the line number (at most 20 digits) and after each
    // piece that takes room fill the slack that piece left.  A narrow field
    // that would take them past it is written as a wider one, which takes
    // room.
    constexpr size_t kNarrowRun = LineWriter::kSlack - kShortText - 20;
    size_t narrow_run = 0;
    form_field_count = 0;
    for (int i = 0; i < record.field_count && i < kMaxFields; ++i) {
        FormField f = work_out_form_field(i);
        narrow_run = f.piece == kWordText || f.piece == kNarrowText ? narrow_run + f.width : 0;
        if (narrow_run > kNarrowRun) {
            f.piece = kText;
            narrow_run = 0;
        }
        form_fields[form_field_count++] = f;
    }
}

void write_database_line(OutStream& output) {
    if (form_field_count != record.field_count) prepare_database_form();
    LineWriter line(output);
    if (settings.batch_number != 0) {
        line.text(memo_digits(batch_number_7, settings.batch_number, 7));
        line.zero_padded(run.line_number, 6);
    }
    // validate_field of each field, by the fields worked out at start, and
    // each field's piece right after it.
    assert(!settings.verbose);
    const RuleEntry* const rules = record.rule_table;
    for (const FormField& f : std::span(form_fields, static_cast<size_t>(form_field_count))) {
        run.current_field_index = f.index;
        put_field(apply_rule_function(f.index, f.rule_function, rules, false), f, line);
    }
    line.end_line();
}
