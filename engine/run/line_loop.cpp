// The line loop: every line of the data file read, checked, cut into its
// fields and validated, its error lines and progress mark written.
#include "run/line_loop.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/bits.h"
#include "base/simd.h"
#include "input/current_line.h"
#include "input/field_access.h"
#include "reports/database_form.h"
#include "reports/output.h"
#include "reports/report.h"
#include "run/fatal.h"
#include "run/record_definition.h"
#include "run/settings.h"
#include "run/validate.h"

namespace {

using ascii::is_white;

// How the line ends and where its text ends.  A line loses only a real line
// feed and the carriage returns before it; those carriage returns still count
// in the line length.  Returns the length of the text proper.
int32_t take_line_end(char* line, size_t length) {
    run.line_length = static_cast<int32_t>(length);
    if (length == 0 || line[length - 1] != '\n') return run.line_length;
    line[length - 1] = '\0';
    run.line_length = static_cast<int32_t>(length - 1);
    int32_t text_end = run.line_length;
    while (text_end > 0 && (line[text_end - 1] == '\r' || line[text_end - 1] == '\n'))
        line[--text_end] = '\0';
    return text_end;
}

// The character check and the checksum, byte by byte: reports every illegal
// character (code below 32 or above 127).  Answers 0 when a report stops the
// run.
int check_characters_slowly(const char* line, int32_t text_end) {
    int8_t sum = run.checksum;
    for (int32_t p = 0; p < text_end; ++p) {
        unsigned char c = static_cast<unsigned char>(line[p]);
        if (c < 32 || c > 127) {
            run.checksum = sum;
            std::string message = format_text(
                "\nIllegal character (%c) in Data File, Line %lu at position %d.\n"
                "Processing terminated due to illegal character.\n",
                static_cast<char>(c), run.line_number, p + 1);
            if (!data_structure_error(message)) return 0;
        }
        if (!is_white(c)) sum = static_cast<int8_t>(sum ^ static_cast<int8_t>(c));
    }
    run.checksum = sum;
    return 1;
}

// The same, sixteen or eight bytes at a time for a line without illegal
// characters: in such a line the only white space is the blank, so the
// checksum is the XOR of all bytes with the blanks taken out.  Answers 1 when
// the line's text was plain (no byte below 32 or above 127: in particular no
// NUL), 0 when it was not, and -1 when a data structure error stops the run.
int check_characters(const char* line, int32_t text_end) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t xor_all = 0, bad = 0;
    int32_t p = 0;
#if VARN_SSE2
    {
        const __m128i blank = _mm_set1_epi8(' ');
        const __m128i first_printable = _mm_set1_epi8(32);
        __m128i xor_vector = _mm_setzero_si128();
        __m128i bad_vector = _mm_setzero_si128();
        for (; p + 16 <= text_end; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p));
            xor_vector = _mm_xor_si128(xor_vector, _mm_andnot_si128(_mm_cmpeq_epi8(v, blank), v));
            // Signed bytes: below 32 means 0 to 31 or 128 to 255.
            bad_vector = _mm_or_si128(bad_vector, _mm_cmplt_epi8(v, first_printable));
        }
        if (p < text_end) {
            // The last 1 to 15 bytes, in one load: the line buffer holds 16
            // bytes past any line end, and the lanes past the text are masked.
            alignas(16) static constexpr signed char kLanes[32] = {
                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
            const __m128i in_text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes + 16 - (text_end - p)));
            const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p)), in_text);
            xor_vector = _mm_xor_si128(xor_vector, _mm_andnot_si128(_mm_cmpeq_epi8(v, blank), v));
            bad_vector = _mm_or_si128(bad_vector, _mm_and_si128(_mm_cmplt_epi8(v, first_printable), in_text));
            p = text_end;
        }
        if (_mm_movemask_epi8(bad_vector) != 0) bad = kHigh;
        xor_vector = _mm_xor_si128(xor_vector, _mm_srli_si128(xor_vector, 8));
        xor_all = static_cast<uint64_t>(_mm_cvtsi128_si64(xor_vector));
    }
#endif
    for (; p + 8 <= text_end; p += 8) {
        const uint64_t w = word_at(line + p);
        bad |= (w - repeated_byte(' ')) | w;  // high bit: byte below 32 or above 127
        xor_all ^= w & ~((bytes_equal(w, ' ') >> 7) * 0xff);  // the blanks taken out
    }
    for (; p < text_end; ++p) {
        const unsigned char c = static_cast<unsigned char>(line[p]);
        if (c < 32 || c > 127) bad |= kHigh;
        if (c != ' ') xor_all ^= c;
    }
    // A byte of 32 or more borrows nothing, so a set high bit means trouble.
    if (bad & kHigh) return check_characters_slowly(line, text_end) ? 0 : -1;
    uint64_t folded = xor_all ^ (xor_all >> 32);
    folded ^= folded >> 16;
    folded ^= folded >> 8;
    run.checksum = static_cast<int8_t>(run.checksum ^ static_cast<int8_t>(folded & 0xff));
    return 1;
}

// The first field's text (cut to its width) as the line stands before it is
// split, at most 7 characters: where the last split put the field's start,
// up to the first NUL.
void copy_first_field(char (&first_field)[8]) {
    const FLD& f = record.field_table[0];
    const int32_t start = current_line.starts[0];
    const int offset = start >= 0 && start < kLineBufferAllocated ? start : kEmptyFieldOffset;
    const char* p = run.line_buffer + offset;
    const int max = f.width < 7 ? f.width : 7;
    int n = 0;
    while (n < max && p[n] != '\0') {
        first_field[n] = p[n];
        ++n;
    }
    first_field[n] = '\0';
}

// Splits the line by the input type and checks the number of fields.  `plain`:
// every byte of the line length is from 32 to 127.  Answers 0 when a data
// structure error stops the run.
int split_and_count(const char* first_field, bool plain) {
    // A record may allow lines a field short (neither record of this system
    // does).  A line is held to its field count only when the first field's
    // third character is "0", as in "71040".
    const int allowance = record.short_line_allowance;
    const bool counted = first_field[0] && first_field[1] && first_field[2] == '0';
    if (run.line_length == 0) {
        if (!data_structure_error(format_text("Zero length line(ln= %08lu) in Data File.", run.line_number)))
            return 0;
        view_uncut_line();  // (with -y the fields of the empty line are still validated)
        return 1;
    }
    switch (settings.input_type) {
        case kCommaSeparated: {
            int n = split_comma_separated(record.field_table, current_line.starts, record.field_count,
                                          run.line_buffer, plain ? run.line_length : -1);
            if (n == -1 && !data_structure_error("Illegal character (\") in Data File\n")) return 0;
            if (n + allowance < record.field_count && counted &&
                !data_structure_error(format_text("Only %d fields in Line %08lu\n", n, run.line_number)))
                return 0;
            break;
        }
        case kTabSeparated:
            split_tab_separated(run.line_buffer);
            break;
        case kFixedLength: {
            int n = plain ? count_full_plain_fields(run.line_buffer) : count_full_fields(run.line_buffer);
            if (n + allowance < record.field_count && counted &&
                !data_structure_error(format_text("Only %d full field(s) in Line %08lu\n", n, run.line_number)))
                return 0;
            break;
        }
    }
    return 1;
}

// A field that a normal run validates, with its rule function.
struct PlannedField {
    int index;
    RuleFunction rule_function;
};

// The fields a normal run validates, in field order (the -i marks do not
// change during the run).
std::vector<PlannedField> plan_fields() {
    std::vector<PlannedField> plan;
    for (int i = 0; i < record.field_count; ++i)
        if (field_is_validated(i)) plan.push_back({i, record.field_table[i].rule_function});
    return plan;
}

// Validates the planned fields of the current line, as validate_field does
// field by field: one loop for -v and one without, so that neither tests -v
// for each field.
template <bool verbose>
void validate_plan(const std::vector<PlannedField>& plan) {
    const RuleEntry* const rules = record.rule_table;
    for (const PlannedField& field : plan) {
        run.current_field_index = field.index;
        apply_rule_function(field.index, field.rule_function, rules, verbose);
    }
}

void validate_planned_fields(const std::vector<PlannedField>& plan) {
    if (settings.verbose) validate_plan<true>(plan);
    else validate_plan<false>(plan);
}

}  // namespace

LoopEnd validate_lines(LineReader& data) {
    const std::vector<PlannedField> plan = plan_fields();
    if (settings.input_type == kFixedLength) prepare_fixed_layout();
    if (settings.database_mode) prepare_database_form();
    char* line = run.line_buffer;
    size_t length = 0;
    size_t dirty = 0;  // bytes of the buffer that the last line used
    ReadResult got = reader_next(data, line, kLinePiece, &length);
    while (got == kReadLine) {
        dirty = length + 1;
        if (run_failed()) return kStoppedByFailure;  // (out of memory)
        if (settings.max_errors != 0 && run.error_count >= settings.max_errors) {
            run.stopped_at_limit = true;
            break;
        }
        run.line_offset = data.piece_offset;
        run.lines_read = run.line_number;
        const uint32_t errors_before = run.error_count;

        start_line();
        int32_t text_end = take_line_end(line, length);
        const int checked = check_characters(line, text_end);
        if (checked < 0) return kStoppedByStructureError;
        const bool plain = checked != 0;
        // A NUL byte ends the line's text; what follows it reads as empty.
        // (A plain text holds no NUL.)
        size_t real = plain ? static_cast<size_t>(text_end) : std::strlen(line);
        if (static_cast<int32_t>(real) < text_end) {
            std::memset(line + real, 0, length - real);
            run.line_length = static_cast<int32_t>(real);
        }

        char first_field[8];
        copy_first_field(first_field);
        if (!split_and_count(first_field, plain && real == static_cast<size_t>(run.line_length)))
            return kStoppedByStructureError;

        if (run.line_number == 1) {
            std::string_view inst = field_text_view(1);
            size_t k = inst.size() < sizeof run.institution_identifier - 1
                           ? inst.size()
                           : sizeof run.institution_identifier - 1;
            std::memcpy(run.institution_identifier, inst.data(), k);
            run.institution_identifier[k] = '\0';
        }

        if (settings.database_mode) {
            write_database_line(streams.database_output);
        } else if (!settings.validate_nothing) {
            validate_planned_fields(plan);
        }

        if (!settings.quiet) {
            if ((run.line_number - 1) % 50 == 0)
                out_format(out_stdout, "\n%08lu: ", run.line_number - 1);
            out_char(out_stdout, run.error_count == errors_before ? '.' : 'X');
        }

        ++run.line_number;
        if (settings.max_errors != 0 && run.error_count > settings.max_errors &&
            !settings.database_mode)
            out_write(out_stdout,
                      "\nThe maximum number of errors has been exceeded.\nProcessing will be "
                      "terminated.\n");

        std::memset(line, 0, dirty);
        got = reader_next(data, line, kLinePiece, &length);
    }
    if (got == kReadFailed) {
        fail(kDataFileNotRead, settings.data_file_name);
        return kStoppedByFailure;
    }
    return run_failed() ? kStoppedByFailure : kLinesDone;
}
