// The JSON report and the SARIF log: their heads, one finding at a time, and
// their ends with the run's totals.
//
// The JSON report (docs/report.schema.json):
//
//     {
//       "reportVersion": 1,
//       "program": {...}, "record": ..., "rulesVersion": ..., "switches": [...],
//       "findings": [
//         {"line": 9, "byteOffset": 1234, "staffId": ..., "column": 47, ...},
//         ...
//       ],
//       "dataFile": {...}, "totals": {...}, "valid": ..., "partial": ..., ...,
//       "rules": [...]
//     }
//
// The SARIF log is a SARIF 2.1.0 log of one run: the tool with its rules,
// the results, the data file as the one artifact, and the invocation.  Both
// are written one line a finding, through the stream's buffer, so that they
// take no more memory for ten million findings than for one.
#include "reports/machine_reports.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/sha256.h"
#include "base/thread_local.h"
#include "input/field_access.h"
#include "input/line_reader.h"
#include "lists/error_texts.h"
#include "reports/json_text.h"
#include "reports/output.h"
#include "reports/report.h"
#include "run/fatal.h"
#include "run/record_definition.h"
#include "run/settings.h"

namespace {

constexpr int kReportVersion = 1;

// What the findings of a rule share, made once a run per rule row as JSON
// text: the rule's columns of the JSON findings, and the start of the SARIF
// results' message; and what the rules of both files say of it.
struct RuleTexts {
    bool made = false;
    int severity = 0;           // the severity they were made with
    std::string json_rest;      // , "field": ..., "message": ..., "value":
    std::string sarif_start;    // "29035", "ruleIndex": ..., "message": {"text": "...(CONFTE: \"
    std::string short_text;     // the error text as a JSON string, or null
    std::string message;        // the English text as a JSON string
};

struct MachineReports {
    bool begun = false;
    bool heads_written = false;
    bool texts_loaded = false;  // the lists (the error text store) were loaded
    int argc = 0;
    const char* const* argv = nullptr;
    LineReader* data_file = nullptr;
    Sha256 digest;
    bool digest_taken = false;
    bool digest_whole = false;  // the digest holds every byte of the data file
    // The findings written to the files so far (to both, when both are
    // written): the first goes without the comma of the ones after it.
    uint64_t findings = 0;
    // The start of the JSON findings of the current line, `{"line": N,
    // "byteOffset": M, "staffId": "...", "column": `, made once for all of
    // them.
    uint32_t start_line = 0;  // the line it was made for (0: none)
    uint64_t start_offset = 0;
    size_t start_length = 0;
    char start[192];  // (a STAFFID of 16 characters escaped takes 96 at most)
    std::string data_uri;       // the data file as a JSON string of a URI reference
    // By row of the rule table; taken when the run names a report (a run
    // without one keeps no room for them).
    std::vector<RuleTexts> rules;
    RuleTexts no_row;           // a rule without a row (made afresh each time)
};

VARN_THREAD_LOCAL MachineReports reports;

bool severity_is_error(int s) { return s > 9; }
const char* level_of(int s) { return severity_is_error(s) ? "error" : "warning"; }

std::string number_text(int64_t v) { return std::to_string(v); }

// The data file's name as a URI reference: a relative name stays relative,
// an absolute one becomes a file URI; every byte but the unreserved ones and
// "/" is percent-encoded.
std::string uri_of(std::string_view name) {
    std::string uri = !name.empty() && name[0] == '/' ? "file://" : "";
    constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// The error text as the error lines show it, without the blanks that pad it
// to its 32 characters; null when the run has no error texts.
std::string short_text_of(unsigned rule) {
    if (!reports.texts_loaded || !settings.error_texts) return "null";
    std::string_view text = error_text_view(rule);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return json::string_text(text);
}

const FLD* field_of_number(int number) {
    for (int i = 0; i < record.field_count; ++i)
        if (record.field_table[i].number == number) return &record.field_table[i];
    return nullptr;
}

// The texts of rule r (row `row`, or -1) reported with severity s.
const RuleTexts& rule_texts(int row, unsigned r, int s) {
    RuleTexts& t = row >= 0 && static_cast<size_t>(row) < reports.rules.size() ? reports.rules[row] : reports.no_row;
    if (t.made && t.severity == s && &t != &reports.no_row) return t;
    const RuleEntry* entry = row >= 0 ? &record.rule_table[row] : nullptr;
    const FLD* field = entry != nullptr ? field_of_number(entry->field_number)
                                        : &record.field_table[run.current_field_index];
    const std::string name = json::string_text(field != nullptr ? fixed_text(field->name) : "");
    const std::string number = number_text(field != nullptr ? field->number : 0);
    const std::string_view english =
        entry != nullptr && entry->english_text != nullptr ? entry->english_text : fixed_text(run.english_text);
    // (A row's short text is made once, while the error texts are loaded:
    // a severity of its own remakes the rest.)
    if (!t.made || &t == &reports.no_row) t.short_text = short_text_of(r);
    t.made = true;
    t.severity = s;
    t.message = json::string_text(english);
    t.json_rest = ", \"field\": " + number + ", \"fieldName\": " + name + ", \"rule\": " + number_text(r) +
                  ", \"severity\": \"" + level_of(s) + "\", \"severityNumber\": " + number_text(s) +
                  ", \"shortText\": " + t.short_text + ", \"message\": " + t.message + ", \"value\": ";
    // The message of a SARIF result: the long message, then the field and
    // its value, "... (CONFTE: \"000.0\")"; the value follows.
    const std::string message_text = t.message.substr(0, t.message.size() - 1);  // without its closing quote
    t.sarif_start = "\"" + number_text(r) + "\", \"ruleIndex\": " + number_text(row >= 0 ? row : 0) +
                    ", \"level\": \"" + level_of(s) + "\", \"message\": {\"text\": " + message_text + " (" +
                    name.substr(1, name.size() - 2) + ": \\\"";
    return t;
}

// Where the field's value stands in the current line: its column from 1 and
// its length, in characters.  A field the line does not reach stands at the
// line's end, with no length.
struct Place {
    uint64_t column;
    uint64_t length;
};
Place place_of(std::string_view value) {
    const size_t line_end = run.line_length > 0 ? static_cast<size_t>(run.line_length) : 0;
    const char* const line = run.line_buffer;
    if (value.data() < line || value.data() >= line + line_end) return {line_end + 1, 0};
    const size_t at = static_cast<size_t>(value.data() - line);
    const size_t length = value.size() < line_end - at ? value.size() : line_end - at;
    return {at + 1, length};
}

// (A worker of a run on several threads writes to caught streams.)
bool is_open(const OutStream& s) { return s.file != nullptr || s.catcher != nullptr; }

// ---------------------------------------------------------------- heads

void write_words(LineWriter& w, bool switches_only) {
    bool first = true;
    for (int a = 1; a < reports.argc; ++a) {
        const char* word = reports.argv[a] != nullptr ? reports.argv[a] : "";
        if (switches_only && word[0] != '-') continue;
        w.text(first ? "" : ", ");
        json::string(w, word);
        first = false;
    }
}

void write_json_head(OutStream& out) {
    LineWriter w(out);
    w.text("{\r\n  \"reportVersion\": ");
    json::number(w, kReportVersion);
    w.text(",\r\n  \"program\": {\"name\": ");
    json::string(w, fixed_text(record.record_type_code));
    w.text(", \"invokedAs\": ");
    json::string(w, settings.program_name);
    w.text(", \"version\": ");
    json::string(w, program_version);
    w.text("},\r\n  \"record\": ");
    json::string(w, fixed_text(record.record_type_code));
    w.text(",\r\n  \"rulesVersion\": ");
    json::string(w, record.rules_version);
    w.text(",\r\n  \"dateWritten\": ");
    json::string(w, record.date_written);
    w.text(",\r\n  \"switches\": [");
    write_words(w, true);
    w.text("],\r\n  \"findings\": [");
    w.finish();
}

void write_sarif_head(OutStream& out) {
    LineWriter w(out);
    w.text("{\r\n  \"$schema\": \"https://docs.oasis-open.org/sarif/sarif/v2.1.0/os/schemas/sarif-schema-2.1.0.json\",\r\n"
           "  \"version\": \"2.1.0\",\r\n  \"runs\": [\r\n    {\r\n      \"tool\": {\r\n        \"driver\": {\r\n"
           "          \"name\": ");
    json::string(w, fixed_text(record.record_type_code));
    w.text(",\r\n          \"version\": ");
    json::string(w, program_version);
    w.text(",\r\n          \"properties\": {\"rulesVersion\": ");
    json::string(w, record.rules_version);
    w.text(", \"dateWritten\": ");
    json::string(w, record.date_written);
    w.text("},\r\n          \"rules\": [");
    for (int row = 0; row < record.rule_count && row < kMaxRules; ++row) {
        const RuleEntry& e = record.rule_table[row];
        const RuleTexts& t = rule_texts(row, static_cast<unsigned>(e.rule_number), e.severity);
        const FLD* field = field_of_number(e.field_number);
        w.text(row == 0 ? "\r\n            {\"id\": \"" : ",\r\n            {\"id\": \"");
        json::number(w, static_cast<uint64_t>(e.rule_number));
        w.text("\", \"name\": ");
        json::string(w, field != nullptr ? fixed_text(field->name) : "");
        // (An empty short text has nothing to describe.)
        if (t.short_text != "null" && t.short_text != "\"\"") {
            w.text(", \"shortDescription\": {\"text\": ");
            w.text(t.short_text);
            w.text("}");
        }
        w.text(", \"fullDescription\": {\"text\": ");
        w.text(t.message);
        w.text("}, \"defaultConfiguration\": {\"level\": \"");
        w.text(level_of(e.severity));
        w.text("\"}, \"properties\": {\"field\": ");
        json::number(w, static_cast<uint64_t>(e.field_number));
        w.text(", \"severity\": ");
        json::signed_number(w, e.severity);
        w.text("}}");
        w.finish();
    }
    w.text("\r\n          ]\r\n        }\r\n      },\r\n      \"columnKind\": \"unicodeCodePoints\",\r\n      \"results\": [");
    w.finish();
}

// ---------------------------------------------------------------- findings

struct Finding {
    uint64_t line;
    uint64_t byte_offset;
    Place place;
    std::string_view staff_id;
    std::string_view value;
    const RuleTexts* texts;
};

// `{"line": N, "byteOffset": M, "staffId": "...", "column": ` of the
// current line (every finding of a line has its STAFFID).
std::string_view json_finding_start(const Finding& f) {
    if (reports.start_line != f.line || reports.start_offset != f.byte_offset) {
        reports.start_line = static_cast<uint32_t>(f.line);
        reports.start_offset = f.byte_offset;
        char* p = reports.start;
        auto put = [&p](std::string_view t) {
            std::memcpy(p, t.data(), t.size());
            p += t.size();
        };
        put("{\"line\": ");
        p = put_zero_padded(p, f.line, decimal_length(f.line));
        put(", \"byteOffset\": ");
        p = put_zero_padded(p, f.byte_offset, decimal_length(f.byte_offset));
        put(", \"staffId\": \"");
        for (const char c : f.staff_id.substr(0, 16)) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (json::needs_escape(u)) p = json::put_escaped_byte(p, u);
            else *p++ = c;
        }
        put("\", \"column\": ");
        reports.start_length = static_cast<size_t>(p - reports.start);
    }
    return std::string_view(reports.start, reports.start_length);
}

void write_json_finding(OutStream& out, const Finding& f) {
    LineWriter w(out);
    w.text(reports.findings == 0 ? "\r\n    " : ",\r\n    ");
    w.text(json_finding_start(f));
    json::number(w, f.place.column);
    w.text(", \"length\": ");
    json::number(w, f.place.length);
    w.text(f.texts->json_rest);
    json::field_string(w, f.value);
    w.text("}");
    w.finish();
}

void write_sarif_finding(OutStream& out, const Finding& f) {
    LineWriter w(out);
    w.text(reports.findings == 0 ? "\r\n        {\"ruleId\": " : ",\r\n        {\"ruleId\": ");
    w.text(f.texts->sarif_start);
    json::escaped(w, f.value);
    w.text("\\\")\"}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ");
    w.text(reports.data_uri);
    w.text(", \"index\": 0}, \"region\": {\"startLine\": ");
    json::number(w, f.line);
    w.text(", \"startColumn\": ");
    json::number(w, f.place.column);
    w.text(", \"endColumn\": ");
    json::number(w, f.place.column + f.place.length);
    w.text("}}}], \"properties\": {\"staffId\": ");
    json::field_string(w, f.staff_id);
    w.text(", \"value\": ");
    json::field_string(w, f.value);
    w.text(", \"byteOffset\": ");
    json::number(w, f.byte_offset);
    w.text("}}");
    w.finish();
}

// ---------------------------------------------------------------- ends

// How the run ended, as both files tell it.
struct RunEnd {
    int status;
    bool partial;
    const char* stop_reason;  // null for none
    uint64_t stopped_at_line; // 0 for none
    bool failed;
    unsigned internal_error;
    std::string_view failure;  // the failure's message
    bool valid;
    char sha256[kSha256HexLength + 1];
};

RunEnd run_end(int status) {
    RunEnd e{};
    e.status = status;
    e.partial = run.stopped_at_limit || !run.lines_done;
    e.stop_reason = run.stopped_at_limit             ? "errorLimit"
                    : run.stopped_by_structure_error ? "dataStructureError"
                    : run_failed()                   ? "failure"
                                                     : nullptr;
    if (e.partial) e.stopped_at_line = run.lines_read;
    e.failed = run_failed();
    e.internal_error = e.failed ? failure_row(run_failure()).code : 0;
    if (e.failed) e.failure = failure_message();
    e.valid = !e.failed && !run.stopped_by_structure_error && run.error_count == 0 && run.structure_errors == 0;
    if (reports.digest_whole) sha256_hex(reports.digest, e.sha256);
    return e;
}

void write_null_or_number(LineWriter& w, bool present, uint64_t v) {
    if (present) json::number(w, v);
    else w.text("null");
}
void write_null_or_string(LineWriter& w, const char* text) {
    if (text != nullptr) json::string(w, text);
    else w.text("null");
}

// The totals as both reports give them: "lines": n, "errors": n, ...
void write_counts(LineWriter& w) {
    w.text("\"lines\": ");
    json::number(w, run.lines_read);
    w.text(", \"errors\": ");
    json::number(w, run.error_count);
    w.text(", \"warnings\": ");
    json::number(w, run.warning_count);
    w.text(", \"dataStructureErrors\": ");
    json::number(w, run.structure_errors);
}

void write_json_end(OutStream& out, const RunEnd& e) {
    LineWriter w(out);
    w.text("\r\n  ],\r\n  \"dataFile\": {\"name\": ");
    json::string(w, settings.data_file_name);
    w.text(", \"size\": ");
    write_null_or_number(w, reports.digest_whole, reports.digest.length);
    w.text(", \"sha256\": ");
    write_null_or_string(w, reports.digest_whole ? e.sha256 : nullptr);
    w.text("},\r\n  \"totals\": {");
    write_counts(w);
    w.text("},\r\n  \"valid\": ");
    json::boolean(w, e.valid);
    w.text(",\r\n  \"partial\": ");
    json::boolean(w, e.partial);
    w.text(",\r\n  \"stoppedAtLine\": ");
    write_null_or_number(w, e.stopped_at_line != 0, e.stopped_at_line);
    w.text(",\r\n  \"stopReason\": ");
    write_null_or_string(w, e.stop_reason);
    w.text(",\r\n  \"exitStatus\": ");
    json::signed_number(w, e.status);
    w.text(",\r\n  \"failure\": ");
    if (e.failed) {
        w.text("{\"internalError\": ");
        json::number(w, e.internal_error);
        w.text(", \"name\": ");
        json::string(w, internal_error_name(e.internal_error));
        w.text(", \"message\": ");
        json::string(w, e.failure);
        w.text("}");
    } else {
        w.text("null");
    }
    w.text(",\r\n  \"rules\": [");
    for (int row = 0; row < record.rule_count && row < kMaxRules; ++row) {
        const RuleEntry& r = record.rule_table[row];
        const RuleTexts& t = rule_texts(row, static_cast<unsigned>(r.rule_number), r.severity);
        const FLD* field = field_of_number(r.field_number);
        w.text(row == 0 ? "\r\n    {\"rule\": " : ",\r\n    {\"rule\": ");
        json::number(w, static_cast<uint64_t>(r.rule_number));
        w.text(", \"field\": ");
        json::number(w, static_cast<uint64_t>(r.field_number));
        w.text(", \"fieldName\": ");
        json::string(w, field != nullptr ? fixed_text(field->name) : "");
        w.text(", \"severity\": \"");
        w.text(level_of(r.severity));
        w.text("\", \"severityNumber\": ");
        json::signed_number(w, r.severity);
        w.text(", \"shortText\": ");
        w.text(t.short_text);
        w.text(", \"message\": ");
        w.text(t.message);
        w.text(", \"count\": ");
        json::number(w, run.rule_hits[row]);
        w.text("}");
        w.finish();
    }
    w.text("\r\n  ]\r\n}\r\n");
    w.finish();
}

void write_sarif_end(OutStream& out, const RunEnd& e) {
    LineWriter w(out);
    w.text("\r\n      ],\r\n      \"artifacts\": [\r\n        {\"location\": {\"uri\": ");
    w.text(reports.data_uri);
    w.text("}");
    if (reports.digest_whole) {
        w.text(", \"length\": ");
        json::number(w, reports.digest.length);
        w.text(", \"hashes\": {\"sha-256\": ");
        json::string(w, e.sha256);
        w.text("}");
    }
    w.text("}\r\n      ],\r\n      \"invocations\": [\r\n        {\"executionSuccessful\": ");
    json::boolean(w, !e.failed && !run.stopped_by_structure_error);
    w.text(", \"exitCode\": ");
    json::signed_number(w, e.status);
    w.text(", \"arguments\": [");
    write_words(w, false);
    w.text("]");
    // What stopped the run, told as the tool's own notification.
    std::string_view stop;
    if (e.failed) stop = e.failure;
    else if (run.stopped_by_structure_error) stop = last_structure_error();
    if (!stop.empty()) {
        w.text(", \"toolExecutionNotifications\": [{\"level\": \"error\", \"message\": {\"text\": ");
        json::string(w, stop);
        w.text("}}]");
    }
    w.text(", \"properties\": {\"partial\": ");
    json::boolean(w, e.partial);
    w.text(", \"stoppedAtLine\": ");
    write_null_or_number(w, e.stopped_at_line != 0, e.stopped_at_line);
    w.text(", \"stopReason\": ");
    write_null_or_string(w, e.stop_reason);
    w.text(", ");
    write_counts(w);
    w.text("}}\r\n      ]\r\n    }\r\n  ]\r\n}\r\n");
    w.finish();
}

}  // namespace

bool machine_reports_wanted() { return !settings.json_report_name.empty() || !settings.sarif_log_name.empty(); }

bool machine_reports_writing() {
    return reports.begun && (is_open(streams.json_report) || is_open(streams.sarif_log));
}

void begin_machine_reports(int argc, const char* const* argv, LineReader& data_file) {
    if (!machine_reports_wanted()) return;
    reports.begun = true;
    reports.argc = argc;
    reports.argv = argv;
    reports.data_file = &data_file;
    data_file.digest = &reports.digest;
    reports.data_uri = json::string_text(uri_of(settings.data_file_name));
    reports.rules.assign(static_cast<size_t>(record.rule_count > 0 ? record.rule_count : 0), RuleTexts());
    // After a failed write nothing more reaches the file: it holds a first
    // part of the report, never one with a gap.  The writers make their own
    // line ends, CR LF as in every file the programs write (a line feed in a
    // text is escaped), so that no byte needs translating.
    for (OutStream* s : {&streams.json_report, &streams.sarif_log}) {
        s->stop_at_failure = true;
        s->crlf = false;
    }
    update_findings_wanted();
}

namespace {

void write_heads() {
    if (!reports.begun || reports.heads_written) return;
    reports.heads_written = true;
    if (is_open(streams.json_report)) write_json_head(streams.json_report);
    if (is_open(streams.sarif_log)) write_sarif_head(streams.sarif_log);
}

}  // namespace

void write_machine_report_heads() {
    reports.texts_loaded = true;
    // Every rule's texts now, while the error texts are loaded: the ends list
    // them all after the run has given the error texts back.
    if (reports.begun)
        for (int row = 0; row < record.rule_count && row < kMaxRules; ++row)
            rule_texts(row, static_cast<unsigned>(record.rule_table[row].rule_number), record.rule_table[row].severity);
    write_heads();
}

void write_machine_report_finding(int index, int row, unsigned r, int s) {
    const std::string_view value =
        settings.input_type == kFixedLength ? field_text_view(index) : field_value_view(index);
    const Finding f{run.line_number,
                    run.line_offset,
                    place_of(value),
                    field_text_view(record.id_field_index).substr(0, 16),
                    value,
                    &rule_texts(row, r, s)};
    if (is_open(streams.json_report)) write_json_finding(streams.json_report, f);
    if (is_open(streams.sarif_log)) write_sarif_finding(streams.sarif_log, f);
    ++reports.findings;
}

void take_data_file_digest() {
    if (!reports.begun || reports.digest_taken) return;
    reports.digest_taken = true;
    reports.digest_whole = reports.data_file != nullptr && reports.data_file->file != nullptr &&
                           reader_digest_rest(*reports.data_file) != 0;
    if (reports.data_file != nullptr) reports.data_file->digest = nullptr;
}

int finish_machine_reports(int status) {
    if (!machine_reports_writing()) return 1;
    take_data_file_digest();
    write_heads();  // (a run that ended before its lists were loaded)
    // The findings reach the files before either end tells the status: a
    // write that fails now ends the run otherwise, and the ends then tell that.
    int written = 1;
    for (OutStream* s : {&streams.json_report, &streams.sarif_log}) {
        if (!is_open(*s)) continue;
        out_flush(*s);
        if (s->failed) {
            out_close(*s);
            written = cannot_write(s->name);
        }
    }
    if (written) {
        const RunEnd e = run_end(status);
        if (is_open(streams.json_report)) {
            write_json_end(streams.json_report, e);
            if (!out_close(streams.json_report)) written = cannot_write(streams.json_report.name);
        }
        if (is_open(streams.sarif_log)) {
            write_sarif_end(streams.sarif_log, e);
            if (!out_close(streams.sarif_log)) written = cannot_write(streams.sarif_log.name);
        }
    }
    update_findings_wanted();
    return written;
}

void start_machine_reports() {
    reports.begun = reports.heads_written = reports.texts_loaded = false;
    reports.argc = 0;
    reports.argv = nullptr;
    reports.data_file = nullptr;
    reports.digest = Sha256();
    reports.digest_taken = reports.digest_whole = false;
    reports.findings = 0;
    reports.start_line = 0;
    reports.rules.clear();
    reports.no_row.made = false;
}

MachineReportsLoan lend_machine_reports() {
    return {reports.begun, reports.texts_loaded, reports.data_uri};
}

void borrow_machine_reports(const MachineReportsLoan& loan) {
    if (!loan.begun) return;
    reports.begun = true;
    reports.heads_written = true;  // (the run's thread writes the heads and the ends)
    reports.texts_loaded = loan.texts_loaded;
    reports.data_uri = loan.data_uri;
    reports.rules.assign(static_cast<size_t>(record.rule_count > 0 ? record.rule_count : 0), RuleTexts());
    update_findings_wanted();
}

uint64_t machine_report_findings() { return reports.findings; }
void set_machine_report_findings(uint64_t findings) { reports.findings = findings; }

void release_machine_reports() {
    for (OutStream* s : {&streams.json_report, &streams.sarif_log})
        if (s->file != nullptr) out_close(*s);
    reports.begun = false;
    reports.data_file = nullptr;
    std::vector<RuleTexts>().swap(reports.rules);
    update_findings_wanted();
}
