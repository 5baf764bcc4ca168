// The error lines of every output mode, the report header and the rules
// summary.
#include "report.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bits.h"
#include "error_texts.h"
#include "field_access.h"
#include "settings.h"

ReportStreams streams;

namespace {

// Set once the warning count has reached the warning limit (database mode).
bool warning_limit_noticed = false;

// The columns of an error line, taken from the current line.
struct Columns {
    int index;                   // the field's index
    std::string_view record_id;  // ID field text, at most 16 characters
    std::string_view data;       // the field data
    std::string_view ownstu;
    std::string_view ownpsd;
};

[[gnu::always_inline]] inline Columns build_columns(int index) {
    Columns c;
    c.index = index;
    c.record_id = field_text_view(record.id_field_index).substr(0, 16);
    if (settings.input_type == kFixedLength) {
        c.data = field_text_view(index);
    } else {
        c.data = field_value_view(index).substr(0, 127);
    }
    const char* code = record.record_type_code;
    if (code[3] == '1' && (code[4] == '1' || code[4] == '2')) {
        c.ownstu = field_text_view(record.ownstu_field_index);
        c.ownpsd = field_text_view(record.ownpsd_field_index);
    } else {
        c.ownstu = "    ";
        c.ownpsd = "    ";
    }
    return c;
}

bool extra_columns() { return record.record_number == 11 || record.record_number == 12; }

// The field's name, up to its first NUL (the 16 bytes of the FLD at most).
std::string_view field_name(const FLD& f) {
    static_assert(sizeof f.name == 16, "the name is two words");
    uint64_t words[2];
    std::memcpy(words, f.name, 16);
    size_t n = 0;
    for (uint64_t w : words) {
        const uint64_t zeros = bytes_equal(w, '\0');
        if (zeros != 0) return std::string_view(f.name, n + static_cast<size_t>(std::countr_zero(zeros) / 8));
        n += 8;
    }
    return std::string_view(f.name, 16);
}

// The digits of the line number and the batch number, made once for all the
// lines that show them.
DigitsMemo line_number_8, line_number_11, batch_number_11;

// The numbers of an error line, printed with %u as printf would take them.
uint32_t number_of(const FLD& f) { return static_cast<uint32_t>(f.number); }
uint32_t severity_of(int s) { return static_cast<uint32_t>(s); }

// The one-line layouts.
enum class Layout {
    kStandard,       // L1: "%08lu %-16s %03u %-8s %06u %04u %s <%s>        %s        %s\n"
    kDatabaseInput,  // L2 (-h): "%08lu %-16s %03u %-8s %06u %04u %s <%100s>        %s        %s\n"
    kRaw,            // L3 (-r): "%08lu %-16s %02u %03u %-8s %06u %04u %s <%s> %s %s\n"
};

// "%03u %-8s %06u %04u ": the field's number and name, the rule and the
// severity, as the blank-separated layouts have them.  A field mostly
// reports the same few rules with the same severity, so the text is kept per
// field with the number, name, rule and severity it was made from, and made
// again whenever one of them differs.
struct FieldRuleText {
    int32_t number = 0;
    char name[16] = {};
    unsigned rule = 0;
    int severity = 0;
    uint8_t length = 0;  // 0: nothing kept
    char text[47];
};
constexpr int kKeptFieldTexts = 64;
FieldRuleText field_rule_texts[kKeptFieldTexts];

[[gnu::always_inline]] inline void put_field_rule_severity(LineWriter& w, const FLD& f, int index, unsigned r,
                                                           int s) {
    FieldRuleText* kept = index >= 0 && index < kKeptFieldTexts ? &field_rule_texts[index] : nullptr;
    if (kept != nullptr && kept->length != 0 && kept->rule == r && kept->severity == s &&
        kept->number == f.number && std::memcmp(kept->name, f.name, sizeof f.name) == 0) {
        w.text(std::string_view(kept->text, kept->length));
        return;
    }
    const char* const room = w.start_;
    const char* const from = w.p_;
    w.zero_padded(number_of(f), 3);
    w.literal(" ");
    w.left(field_name(f), 8);
    w.literal(" ");
    w.zero_padded(r, 6);
    w.literal(" ");
    w.zero_padded(severity_of(s), 4);
    w.literal(" ");
    // Kept when it was made in one room and fits.
    const size_t length = static_cast<size_t>(w.p_ - from);
    if (kept != nullptr && w.start_ == room && length <= sizeof kept->text) {
        kept->number = f.number;
        std::memcpy(kept->name, f.name, sizeof f.name);
        kept->rule = r;
        kept->severity = s;
        kept->length = static_cast<uint8_t>(length);
        std::memcpy(kept->text, from, length);
    }
}

template <Layout L>
[[gnu::always_inline]] inline void write_one_line(OutStream& out, const Columns& c, const FLD& f, unsigned r, int s) {
    LineWriter w(out);
    w.text(memo_digits(line_number_8, run.line_number, 8));
    w.literal(" ");
    w.left(c.record_id, 16);
    w.literal(" ");
    if (L == Layout::kRaw) {
        w.zero_padded(static_cast<uint32_t>(record.record_number), 2);
        w.literal(" ");
    }
    put_field_rule_severity(w, f, c.index, r, s);
    w.text(error_text_view(r));
    w.literal(" <");
    if (L == Layout::kDatabaseInput) w.right(c.data, 100);
    else w.text(c.data);
    if (L == Layout::kRaw) {
        w.literal("> ");
        w.text(c.ownstu);
        w.literal(" ");
    } else {
        w.literal(">        ");
        w.text(c.ownstu);
        w.literal("        ");
    }
    w.text(c.ownpsd);
    w.end_line();
}

// "<data>", or "<first 41 characters...>" when the data is longer than 41.
std::string_view bracketed(std::string_view data) {
    static char text[48];
    const size_t n = data.size() <= 41 ? data.size() : 41;
    const std::string_view end = data.size() <= 41 ? ">" : "...>";
    text[0] = '<';
    std::memcpy(text + 1, data.data(), n);
    std::memcpy(text + 1 + n, end.data(), end.size());
    return std::string_view(text, 1 + n + end.size());
}

// The English-text lines (-uf fixed columns, -uc comma separated):
//   -uf "%08lu %-16s %03u %-8s %06u %04u %-40s %-500s\n"
//   -uc "%08lu,\"%-s\",%03u,%-s,%06u,%04u,\"%-s\",\"%-s\"\n"
// and for record numbers 11 and 12, with the Ownstu and OwnPsd values:
//   -uf "%08lu %-16s %-20s %-20s %03u %-8s %06u %04u %-46s %-500s\n"
//   -uc "%08lu,\"%-s\",\"%-s\",\"%-s\",%03u,%-s,%06u,%04u,\"%-s\",\"%-s\"\n"
void write_english_line(OutStream& out, const Columns& c, const FLD& f, unsigned r, int s) {
    const bool extra = extra_columns();
    const std::string_view data = bracketed(c.data);
    const std::string_view english(run.english_text, strnlen(run.english_text, sizeof run.english_text));
    LineWriter w(out);
    w.zero_padded(run.line_number, 8);
    if (settings.output_format == kOutputFixed) {
        w.literal(" ");
        w.left(c.record_id, 16);
        w.literal(" ");
        if (extra) {
            w.left(c.ownstu, 20);
            w.literal(" ");
            w.left(c.ownpsd, 20);
            w.literal(" ");
        }
        put_field_rule_severity(w, f, c.index, r, s);
        w.left(data, extra ? 46 : 40);
        w.literal(" ");
        w.left(english, 500);
    } else {
        w.literal(",\"");
        w.text(c.record_id);
        w.literal("\",");
        if (extra) {
            w.literal("\"");
            w.text(c.ownstu);
            w.literal("\",\"");
            w.text(c.ownpsd);
            w.literal("\",");
        }
        w.zero_padded(number_of(f), 3);
        w.literal(",");
        w.text(field_name(f));
        w.literal(",");
        w.zero_padded(r, 6);
        w.literal(",");
        w.zero_padded(severity_of(s), 4);
        w.literal(",\"");
        w.text(data);
        w.literal("\",\"");
        w.text(english);
        w.literal("\"");
    }
    w.end_line();
}

// Database mode, the line on the report stream:
// "%011lu%011lu%-16s%03u%-8s%06u%04u%-40s\n".
void write_database_report_line(OutStream& out, const Columns& c, const FLD& f, unsigned r, int s) {
    LineWriter w(out);
    w.text(memo_digits(batch_number_11, settings.batch_number, 11));
    w.text(memo_digits(line_number_11, run.line_number, 11));
    w.left(c.record_id, 16);
    w.zero_padded(number_of(f), 3);
    w.left(field_name(f), 8);
    w.zero_padded(r, 6);
    w.zero_padded(severity_of(s), 4);
    w.left(c.data, 40);
    w.end_line();
}

// Database mode, a field that reported something: the report line, the
// standard line in the .ERRORS or .WARNINGS file, and the warning-limit
// notice.
void write_database_lines(const Columns& c, const FLD& f, unsigned r, int s) {
    write_database_report_line(*streams.report, c, f, r, s);
    if (s >= 10 && r != 0) write_one_line<Layout::kStandard>(streams.errors, c, f, r, s);
    if (s < 10 && r != 0 && run.warning_count < settings.warning_limit)
        write_one_line<Layout::kStandard>(streams.warnings, c, f, r, s);
    if (run.warning_count == settings.warning_limit && !warning_limit_noticed) {
        warning_limit_noticed = true;
        out_format(streams.warnings, "\nNo of Warnings has reached %u\n ", run.warning_count);
    }
}

}  // namespace

namespace {

// A line of layout L on the report stream, its columns taken from the
// current line.  (Separate, so that write_error_lines only chooses.)
template <Layout L>
[[gnu::noinline]] void write_report_line(int index, unsigned r, int s) {
    write_one_line<L>(*streams.report, build_columns(index), record.field_table[index], r, s);
}

[[gnu::noinline]] void write_english_report_line(int index, unsigned r, int s) {
    write_english_line(*streams.report, build_columns(index), record.field_table[index], r, s);
}

[[gnu::noinline]] void write_database_lines(int index, unsigned r, int s) {
    write_database_lines(build_columns(index), record.field_table[index], r, s);
}

}  // namespace

void write_error_lines(int index, unsigned r, int s) {
    const uint32_t level = settings.warning_level;
    const uint32_t us = severity_of(s);
    const bool broken = r != 0 && us >= level;
    // The columns are taken from the line after the rule function ran; it
    // only reads the line, so they are the ones it saw.
    if (settings.database_mode && s != 0) {
        write_database_lines(index, r, s);
    } else if (settings.database_input_report) {
        if (settings.verbose || (r != 0 && us > level)) write_report_line<Layout::kDatabaseInput>(index, r, s);
    } else if (!settings.raw_output) {
        if (settings.verbose) {
            write_report_line<Layout::kStandard>(index, r, s);
        } else if (broken) {
            if (settings.output_format == kOutputComma || settings.output_format == kOutputFixed)
                write_english_report_line(index, r, s);
            else
                write_report_line<Layout::kStandard>(index, r, s);
        }
    } else if (settings.verbose || broken) {
        write_report_line<Layout::kRaw>(index, r, s);
    }
}

void write_report_header() {
    if (settings.database_mode) {
        for (OutStream* out : {&streams.errors, &streams.warnings})
            out_format(*out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %s\n", "Record", "ID", "Fld",
                       "Abbrev", "Rule", "Sev.", "Error Text", "Data");
        return;
    }
    if (settings.raw_output) return;
    OutStream& out = *streams.report;
    const bool x = settings.error_texts;
    const bool h = settings.database_input_report;
    if (extra_columns()) {
        if (settings.output_format == kOutputFixed)
            out_format(out, "%-8s %-16s %-20s %-20s %-3s %-8s %-6s %-4s %-46s %-100s\n", "Record",
                       "ID", "Ownstu", "OwnPsd", "Fld", "Abbrev", "Error", "Sev.", " Data",
                       "English Text of Rule");
        else if (settings.output_format == kOutputComma)
            out_format(out, "%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s\n", "Record", "ID", "Ownstu",
                       "OwnPsd", "Fld", "Abbrev", "Error", "Sev.", "Data", "English Text of Rule");
        else if (!x && !h)
            out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s  %s %16s %16s\n", "Record", "ID",
                       "Fld", "Abbrev", "Error", "Sev.", "Data", "Ownstu", "OwnPsd");
        else if (x && !h)
            out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s  %s  %16s %16s\n", "Record",
                       "ID", "Fld", "Abbrev", "Error", "Sev.", "Error Text", "Data", "Ownstu",
                       "OwnPsd");
        else if (!x && h)
            out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %100s %16s %16s\n", "Record", "ID",
                       "Fld", "Abbrev", "Error", "Sev.", "Data", "Ownstu", "OwnPsd");
        else
            out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %100s  %16s %16s\n", "Record",
                       "ID", "Fld", "Abbrev", "Error", "Sev.", "Error Text", "Data", "Ownstu",
                       "OwnPsd");
        return;
    }
    if (settings.output_format == kOutputFixed)
        out_format(out, "%-8s %-16s %-3s %-8s %-6s %-4s %-40s %-500s\n", "Record", "ID", "Fld",
                   "Abbrev", "Error", "Sev.", "Data", "English Text of Rule");
    else if (settings.output_format == kOutputComma)
        out_format(out, "%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s\n", "Record", "ID", "Fld", "Abbrev",
                   "Error", "Sev.", "Data", "English Text of Rule");
    else if (!x && !h)
        out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s  %s\n", "Record", "ID", "Fld", "Abbrev",
                   "Error", "Sev.", "Data");
    else if (x && !h)
        out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s  %s\n", "Record", "ID", "Fld",
                   "Abbrev", "Error", "Sev.", "Error Text", "Data");
    else if (!x && h)
        out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %100s\n", "Record", "ID", "Fld",
                   "Abbrev", "Error", "Sev.", "Data");
    else
        out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %100s\n", "Record", "ID", "Fld",
                   "Abbrev", "Error", "Sev.", "Error Text", "Data");
}

void write_rules_summary(RuleEntry* rules, FLD* fields) {
    if (run.error_count == 0) {
        out_write(streams.summary, "No errors in data ");
        out_write(streams.errors, "No errors in data");
    }
    if (run.warning_count == 0) out_write(streams.warnings, "No Warnings in data");
    int row = 0;
    while (row < record.rule_count) {
        if (rules[row].hit_count == 0) {
            ++row;
            continue;
        }
        const int field = rules[row].field_number;
        const char* name = "";
        for (int i = 0; i < record.field_count; ++i)
            if (fields[i].number == field) {
                name = fields[i].name;
                break;
            }
        out_format(streams.summary, "\n\n%s%03u %s", "Field : ", static_cast<unsigned>(field), name);
        out_format(streams.summary, "\n%s", "====================\n");
        for (; row < record.rule_count && rules[row].field_number == field; ++row) {
            const RuleEntry& e = rules[row];
            if (e.hit_count == 0) continue;
            const char* label = static_cast<uint32_t>(e.severity) < settings.warning_level
                                    ? " (Warning) : "
                                    : " ( Error ) : ";
            out_format(streams.summary, "\n%s%04d%s%s%u", "Rule ", e.rule_number, label,
                       "Count of Records = ", e.hit_count);
            std::string_view message = long_error_message(static_cast<uint32_t>(e.rule_number));
            out_format(streams.summary, "\n%s\n", message.substr(0, 255));
        }
    }
}
