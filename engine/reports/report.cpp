// The error lines of every output mode, the report header and the rules
// summary.
#include "reports/report.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/thread_local.h"
#include "input/field_access.h"
#include "lists/error_texts.h"
#include "reports/machine_reports.h"
#include "run/fatal.h"
#include "run/settings.h"
#include "run/validate.h"

constinit VARN_THREAD_LOCAL ReportStreams streams;
constinit VARN_THREAD_LOCAL FindingSink finding_sink = nullptr;
constinit VARN_THREAD_LOCAL bool findings_on = false;

namespace {

// Set once the warning count has reached the warning limit (database mode).
VARN_THREAD_LOCAL bool warning_limit_notice_written = false;

// The context of the finding sink, and the long messages of the rules the
// findings name, by rule row.
constinit VARN_THREAD_LOCAL void* finding_context = nullptr;
VARN_THREAD_LOCAL std::string long_messages[kMaxRules];
VARN_THREAD_LOCAL bool long_message_looked_up[kMaxRules];

// The field's number and name, the rule and the severity, as the error lines
// show them: "%03u %-8s %06u %04u " in the blank-separated layouts,
// "%03u%-8s%06u%04u" on the database report line.  A rule is reported by its
// one field with its one severity, so both texts are kept per rule row with
// the number, name, rule and severity they were made from, and made again
// whenever one of them differs.
struct RuleColumns {
    int32_t number = 0;
    char name[16] = {};
    unsigned rule = 0;
    int severity = 0;
    bool made = false;
    uint8_t separated_length = 0, packed_length = 0;
    char separated[64], packed[64];  // at most 10 + 1 + 16 + 1 + 10 + 1 + 10 + 1 characters
    std::string_view separated_text() const { return {separated, separated_length}; }
    std::string_view packed_text() const { return {packed, packed_length}; }
};

// The field's name, up to its first NUL.
std::string_view field_name(const FLD& f) { return fixed_text(f.name); }

// The numbers of an error line, printed with %u as printf would take them.
uint32_t number_of(const FLD& f) { return static_cast<uint32_t>(f.number); }
uint32_t severity_of(int s) { return static_cast<uint32_t>(s); }

// "%03u<sep>%-8s<sep>%06u<sep>%04u<sep>" at p, with `sep` of 0 or 1 blanks;
// returns the end.
char* put_rule_columns(char* p, const FLD& f, unsigned r, int s, size_t sep) {
    const std::string_view name = field_name(f);
    p = put_zero_padded(p, number_of(f), 3);
    std::memset(p, ' ', sep);
    p += sep;
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    const size_t pad = (name.size() < 8 ? 8 - name.size() : 0) + sep;
    std::memset(p, ' ', pad);
    p += pad;
    p = put_zero_padded(p, r, 6);
    std::memset(p, ' ', sep);
    p += sep;
    p = put_zero_padded(p, severity_of(s), 4);
    std::memset(p, ' ', sep);
    return p + sep;
}

constexpr int kKeptRuleColumns = 256;
VARN_THREAD_LOCAL RuleColumns kept_rule_columns[kKeptRuleColumns];
VARN_THREAD_LOCAL RuleColumns unkept_rule_columns;  // a rule without a row, or one past the kept rows

[[gnu::noinline]] void make_rule_columns(RuleColumns& k, const FLD& f, unsigned r, int s) {
    k.number = f.number;
    std::memcpy(k.name, f.name, sizeof k.name);
    k.rule = r;
    k.severity = s;
    k.made = true;
    k.separated_length = static_cast<uint8_t>(put_rule_columns(k.separated, f, r, s, 1) - k.separated);
    k.packed_length = static_cast<uint8_t>(put_rule_columns(k.packed, f, r, s, 0) - k.packed);
}

// The columns of rule r (row `row` of the rule table, or -1) broken by
// field f with severity s.
const RuleColumns& rule_columns(const FLD& f, int row, unsigned r, int s) {
    RuleColumns& k = row >= 0 && row < kKeptRuleColumns ? kept_rule_columns[row] : unkept_rule_columns;
    if (!k.made || k.rule != r || k.severity != s || k.number != f.number ||
        std::memcmp(k.name, f.name, sizeof k.name) != 0)
        make_rule_columns(k, f, r, s);
    return k;
}

// The columns of an error line, taken from the current line.
struct Columns {
    const FLD* field;
    unsigned rule;
    int severity;
    const RuleColumns* rule_columns;
    std::string_view record_id;  // ID field text, at most 16 characters (a field's view, for field_left)
    std::string_view data;       // the field data
    std::string_view ownstu;
    std::string_view ownpsd;
};

[[gnu::always_inline]] inline Columns build_columns(int index, int row, unsigned r, int s) {
    const FLD& f = record.field_table[index];
    const bool own = record.own_columns != 0;
    return {&f,
            r,
            s,
            &rule_columns(f, row, r, s),
            field_text_view(record.id_field_index).substr(0, 16),
            settings.input_type == kFixedLength ? field_text_view(index) : field_value_view(index).substr(0, 127),
            own ? field_text_view(record.ownstu_field_index) : "    ",
            own ? field_text_view(record.ownpsd_field_index) : "    "};
}

bool extra_columns() { return record.own_columns != 0; }

// The digits of the line number and the batch number, made once for all the
// lines that show them.
VARN_THREAD_LOCAL DigitsMemo line_number_8, line_number_11, batch_number_11;

// The one-line layouts.
enum class Layout {
    kStandard,       // L1: "%08lu %-16s %03u %-8s %06u %04u %s <%s>        %s        %s\n"
    kDatabaseInput,  // L2 (-h): "%08lu %-16s %03u %-8s %06u %04u %s <%100s>        %s        %s\n"
    kRaw,            // L3 (-r): "%08lu %-16s %02u %03u %-8s %06u %04u %s <%s> %s %s\n"
};

template <Layout L>
[[gnu::always_inline]] inline void write_one_line(OutStream& out, const Columns& c) {
    // Looked up right before the line (the text is valid until the next
    // look-up).
    const std::string_view error_text = error_text_view(c.rule);
    LineWriter w(out);
    w.text(memo_digits(line_number_8, run.line_number, 8));
    w.literal(" ");
    w.field_left<2>(c.record_id, 16, ' ');
    w.literal(" ");
    if (L == Layout::kRaw) {
        w.zero_padded(static_cast<uint32_t>(record.record_number), 2);
        w.literal(" ");
    }
    w.text(c.rule_columns->separated_text());
    w.text(error_text);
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
    static VARN_THREAD_LOCAL char text[48];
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
void write_english_line(OutStream& out, const Columns& c) {
    const FLD& f = *c.field;
    const bool extra = extra_columns();
    const std::string_view data = bracketed(c.data);
    const std::string_view english = fixed_text(run.english_text);
    LineWriter w(out);
    w.zero_padded(run.line_number, 8);
    if (settings.output_format == kOutputFixed) {
        w.literal(" ");
        w.field_left<2>(c.record_id, 16, ' ');
        w.literal(" ");
        if (extra) {
            w.left(c.ownstu, 20);
            w.literal(" ");
            w.left(c.ownpsd, 20);
            w.literal(" ");
        }
        w.text(c.rule_columns->separated_text());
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
        w.zero_padded(c.rule, 6);
        w.literal(",");
        w.zero_padded(severity_of(c.severity), 4);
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
void write_database_report_line(OutStream& out, const Columns& c) {
    LineWriter w(out);
    w.text(memo_digits(batch_number_11, settings.batch_number, 11));
    w.text(memo_digits(line_number_11, run.line_number, 11));
    w.field_left<2>(c.record_id, 16, ' ');
    w.text(c.rule_columns->packed_text());
    w.left(c.data, 40);
    w.end_line();
}

// A line of layout L on the report stream, its columns taken from the
// current line.  (Separate, so that write_error_lines only chooses.)
template <Layout L>
[[gnu::noinline]] void write_report_line(int index, int row, unsigned r, int s) {
    write_one_line<L>(*streams.report, build_columns(index, row, r, s));
}

[[gnu::noinline]] void write_english_report_line(int index, int row, unsigned r, int s) {
    write_english_line(*streams.report, build_columns(index, row, r, s));
}

// Database mode, a field that reported something: the report line, the
// standard line in the .ERRORS or .WARNINGS file, and the warning-limit
// notice.
[[gnu::noinline]] void write_database_lines(int index, int row, unsigned r, int s) {
    const Columns c = build_columns(index, row, r, s);
    write_database_report_line(*streams.report, c);
    // An error's standard line goes to the .ERRORS file, a warning's to the
    // .WARNINGS file while the warning count is below the warning limit.
    OutStream* const standard = r == 0    ? nullptr
                                : s >= 10 ? &streams.errors
                                : run.warning_count < settings.warning_limit ? &streams.warnings
                                                                             : nullptr;
    if (standard != nullptr) write_one_line<Layout::kStandard>(*standard, c);
    if (run.warning_count == settings.warning_limit && !warning_limit_notice_written) {
        warning_limit_notice_written = true;
        out_format(streams.warnings, "\nNo of Warnings has reached %u\n ", run.warning_count);
    }
}

}  // namespace

bool write_error_lines(int index, int row, unsigned r, int s) {
    const uint32_t level = settings.warning_level;
    const uint32_t us = severity_of(s);
    const bool broken = r != 0 && us >= level;
    // The columns are taken from the line after the rule function ran; it
    // only reads the line, so they are the ones it saw.
    if (settings.database_mode && s != 0) {
        write_database_lines(index, row, r, s);
    } else if (settings.database_input_report) {
        if (!settings.verbose && !(r != 0 && us > level)) return false;
        write_report_line<Layout::kDatabaseInput>(index, row, r, s);
    } else if (!settings.raw_output) {
        if (settings.verbose) {
            write_report_line<Layout::kStandard>(index, row, r, s);
        } else if (broken) {
            if (settings.output_format == kOutputComma || settings.output_format == kOutputFixed)
                write_english_report_line(index, row, r, s);
            else
                write_report_line<Layout::kStandard>(index, row, r, s);
        } else {
            return false;
        }
    } else if (settings.verbose || broken) {
        write_report_line<Layout::kRaw>(index, row, r, s);
    } else {
        return false;
    }
    return true;
}

void update_findings_wanted() { findings_on = finding_sink != nullptr || machine_reports_writing(); }

void use_finding_sink(FindingSink sink, void* context) {
    finding_sink = sink;
    finding_context = context;
    update_findings_wanted();
    for (std::string& m : long_messages) m.clear();
    for (bool& looked_up : long_message_looked_up) looked_up = false;
}

namespace {

// Hands the finding to the sink, with the long message of its rule (row
// `row`) when the rule text file is open.  The long message of a rule is
// looked up in the rule text file once a run (the file is read from its top
// for every look-up).
void hand_over(varn_finding& finding, int row) {
    if (rule_text_file_open() && row >= 0 && row < kMaxRules) {
        if (!long_message_looked_up[row]) {
            long_messages[row] = long_error_message(finding.rule);
            long_message_looked_up[row] = true;
        }
        finding.message = long_messages[row].c_str();
    }
    finding_sink(finding_context, &finding);
}

}  // namespace

void report_finding(int index, int row, unsigned r, int s) {
    if (machine_reports_writing()) write_machine_report_finding(index, row, r, s);
    if (finding_sink == nullptr) return;
    const FLD& f = record.field_table[index];
    const std::string_view id = field_text_view(record.id_field_index).substr(0, 16);
    const std::string_view value = settings.input_type == kFixedLength ? field_text_view(index) : field_value_view(index);
    varn_finding finding{};
    finding.line = run.line_number;
    finding.byte_offset = run.line_offset;
    finding.staff_id = id.data();
    finding.staff_id_length = id.size();
    finding.field_number = f.number;
    finding.field_name = f.name;
    finding.rule = r;
    finding.severity = s;
    finding.is_error = s > 9 ? 1 : 0;
    finding.value = value.data();
    finding.value_length = value.size();
    if (settings.error_texts) {
        const std::string_view text = error_text_view(r);
        finding.short_text = text.data() != nullptr ? text.data() : "";
        finding.short_text_length = text.size();
    }
    hand_over(finding, row);
}

void replay_finding(varn_finding finding) {
    hand_over(finding, find_rule_row(record.rule_table, finding.rule));
}

bool warning_limit_noticed() { return warning_limit_notice_written; }
void set_warning_limit_noticed(bool noticed) { warning_limit_notice_written = noticed; }

RunOutputs run_outputs() {
    return {{&out_stdout, &out_stderr, &streams.error_file, &streams.database_output, &streams.summary,
             &streams.errors, &streams.warnings, &streams.json_report, &streams.sarif_log}};
}

void start_reports() {
    streams = ReportStreams();
    warning_limit_notice_written = false;
    for (RuleColumns& k : kept_rule_columns) k.made = false;
    unkept_rule_columns.made = false;
    start_machine_reports();
}

void release_reports() {
    for (OutStream* s : {&streams.error_file, &streams.database_output, &streams.summary, &streams.errors,
                         &streams.warnings})
        if (s->file != nullptr) out_close(*s);
    release_machine_reports();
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

void write_rules_summary(const RuleEntry* rules, const FLD* fields) {
    if (run.error_count == 0) {
        out_write(streams.summary, "No errors in data ");
        out_write(streams.errors, "No errors in data");
    }
    if (run.warning_count == 0) out_write(streams.warnings, "No Warnings in data");
    int row = 0;
    while (row < record.rule_count) {
        if (run.rule_hits[row] == 0) {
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
            const uint32_t hits = run.rule_hits[row];
            if (hits == 0) continue;
            const char* label = static_cast<uint32_t>(run.rule_severity[row]) < settings.warning_level
                                    ? " (Warning) : "
                                    : " ( Error ) : ";
            out_format(streams.summary, "\n%s%04d%s%s%u", "Rule ", e.rule_number, label,
                       "Count of Records = ", hits);
            std::string_view message = long_error_message(static_cast<uint32_t>(e.rule_number));
            if (run_failed()) return;  // the rule text file could not be read
            out_format(streams.summary, "\n%s\n", message.substr(0, 255));
        }
    }
}
