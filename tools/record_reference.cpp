// record_reference: prints the reference of the record definition it is
// linked with (built once per record: record_reference_71040,
// record_reference_71030), as Markdown or as JSON, on standard output:
//   - the field table: number, name, start position and width in the
//     fixed-length layout, what the field holds (the record's field notes),
//     and the rules of the field in rule-table order;
//   - the rule table, in the order of the rules summary: rule number, field,
//     severity, the short error text (from errors_NNNNN.txt, the source of the
//     error text store) and the long message (from the rule text file
//     NNNNNrl.csv, read by the engine as the rules summary reads it).
//
// The sources must agree: a rule without a short text or a message, a text or
// message for a rule the table does not hold, a rule given twice, a field or
// severity in the rule text file that differs from the rule table, or a field
// table that is not in order is a fault.  Every fault is reported on standard
// error and nothing is printed on standard output.
//
// Usage: record_reference_NNNNN --markdown|--json DATA_DIR   (--help: the usage)
// Exit status 0; 1 when the sources disagree or cannot be read, or the output
// cannot be written; 2 for a wrong command line.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error_texts.h"
#include "engine/line_reader.h"
#include "engine/record_definition.h"
#include "error_text_source.h"

#ifndef VARN_RECORD_TITLE
#define VARN_RECORD_TITLE "the record"
#endif

namespace {

// The engine reads the rule text file in pieces of at most this many
// characters and cuts a long message to 599 characters.
constexpr size_t kRuleLinePiece = 1023;
constexpr size_t kLongestMessage = 599;

const char usage_text[] =
    "Usage: %s --markdown|--json DATA_DIR\n"
    "\n"
    "Prints the field table and the rule table of the record %s validates,\n"
    "as Markdown or as JSON, from the tables compiled into the program and the\n"
    "rule texts in DATA_DIR: the short texts of errors_%s.txt and the long\n"
    "messages of %s.  Any disagreement between them is reported on\n"
    "standard error, and then nothing is printed (exit status 1).\n";

// One rule of the rule table with its texts.
struct RuleRow {
    const RuleEntry* entry;
    const FLD* field;         // the field of its field number, or null
    std::string short_text;   // empty until found in the source
    std::string message;      // the long message as the engine reads it
    unsigned text_line = 0;   // line of the short text in its source (0: none)
    unsigned message_line = 0;  // line in the rule text file (0: none)
};

unsigned faults = 0;

void fault(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fault(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    ++faults;
}

RuleRow* find_rule(std::vector<RuleRow>& rows, uint32_t rule_number) {
    for (RuleRow& r : rows)
        if (static_cast<uint32_t>(r.entry->rule_number) == rule_number) return &r;
    return nullptr;
}

// The field table as compiled: numbers 1, 2, 3 ..., each field starting where
// the previous one ends, the last ending at the record length; a note for
// every field; the rule rows' fields in the table, their numbers unique.
void check_tables(std::vector<RuleRow>& rows) {
    int32_t next_start = 0;
    for (int32_t i = 0; i < record.field_count; ++i) {
        const FLD& f = record.field_table[i];
        if (f.number != i + 1) fault("field table: field %d has the number %d", i + 1, f.number);
        if (f.start_offset != next_start)
            fault("field table: %s starts at offset %d, not where the field before it ends (%d)",
                  f.name, f.start_offset, next_start);
        next_start = f.start_offset + f.width;
        if (record.field_notes == nullptr || record.field_notes[i] == nullptr ||
            record.field_notes[i][0] == '\0')
            fault("field notes: no note for field %d %s", f.number, f.name);
    }
    if (next_start != record.record_length)
        fault("field table: the fields end at %d, the record length is %d", next_start,
              record.record_length);
    for (int32_t i = 0; i < record.rule_count; ++i) {
        RuleRow row{&record.rule_table[i], nullptr, {}, {}, 0, 0};
        int32_t n = row.entry->field_number;
        if (n >= 1 && n <= record.field_count)
            row.field = &record.field_table[n - 1];
        else
            fault("rule table: rule %d has the field number %d", row.entry->rule_number, n);
        if (find_rule(rows, static_cast<uint32_t>(row.entry->rule_number)))
            fault("rule table: rule %d is given twice", row.entry->rule_number);
        rows.push_back(row);
    }
}

// The short texts: one for every rule of the table, none for any other.
void read_short_texts(const std::string& source, std::vector<RuleRow>& rows) {
    std::vector<ErrorTextEntry> entries;
    if (!read_error_text_source(source.c_str(), entries)) {
        ++faults;
        return;
    }
    for (const ErrorTextEntry& e : entries) {
        RuleRow* row = find_rule(rows, e.rule_number);
        if (row == nullptr) {
            fault("%s:%u: rule %u is not in the rule table", source.c_str(), e.source_line,
                  e.rule_number);
            continue;
        }
        row->short_text.assign(e.text, strnlen(e.text, kErrorTextSlot));
        row->text_line = e.source_line;
    }
    for (const RuleRow& r : rows)
        if (r.text_line == 0)
            fault("%s: no short text for rule %d", source.c_str(), r.entry->rule_number);
}

// Column c (0-based) of a rule text line: the text between the c-th and the
// (c+1)-th comma.  The fifth column runs to the end of the line.
std::string_view column(std::string_view line, int c) {
    size_t from = 0;
    for (int i = 0; i < c; ++i) {
        size_t comma = line.find(',', from);
        if (comma == std::string_view::npos) return {};
        from = comma + 1;
    }
    if (c == 4) return line.substr(from);
    return line.substr(from, line.find(',', from) - from);
}

// The rule text file, line by line as the engine reads it: after the heading,
// one line per rule of the table, "rule,field,severity,name,"message"", with
// the field name and the severity of the rule table.  The messages themselves
// are then taken from the engine's long_error_message.
void read_messages(const std::string& source, std::vector<RuleRow>& rows) {
    LineReader reader;
    if (!reader_open(reader, source)) {
        fault("Can't open: %s", source.c_str());
        return;
    }
    char line[kRuleLinePiece + 1];
    size_t length = 0;
    unsigned number = 0;
    ReadResult got;
    while ((got = reader_next(reader, line, kRuleLinePiece, &length)) == kReadLine) {
        ++number;
        std::string_view text(line, length);
        if (!text.empty() && text.back() == '\n') {
            text.remove_suffix(1);
        } else if (length == kRuleLinePiece) {
            fault("%s:%u: line longer than %zu characters", source.c_str(), number,
                  kRuleLinePiece - 1);
            while (got == kReadLine && length == kRuleLinePiece && line[length - 1] != '\n')
                got = reader_next(reader, line, kRuleLinePiece, &length);
            continue;
        }
        if (number == 1 || text.empty()) continue;  // the heading; blank lines
        uint32_t rule = 0;
        size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 9)
            rule = rule * 10 + static_cast<uint32_t>(text[digits++] - '0');
        if (digits == 0 || column(text, 0).size() != digits) {
            fault("%s:%u: line does not begin with a rule number", source.c_str(), number);
            continue;
        }
        std::string_view message = column(text, 4);
        if (std::count(text.begin(), text.end(), ',') < 4 || message.size() < 2 ||
            message.front() != '"' || message.back() != '"') {
            fault("%s:%u: rule %u: not rule,field,severity,name,\"message\"", source.c_str(),
                  number, rule);
            continue;
        }
        if (message.size() - 2 > kLongestMessage)
            fault("%s:%u: rule %u: message longer than %zu characters", source.c_str(), number,
                  rule, kLongestMessage);
        for (char c : message)
            if (static_cast<unsigned char>(c) > 127) {
                fault("%s:%u: rule %u: message holds a byte outside ASCII", source.c_str(), number,
                      rule);
                break;
            }
        RuleRow* row = find_rule(rows, rule);
        if (row == nullptr) {
            fault("%s:%u: rule %u is not in the rule table", source.c_str(), number, rule);
            continue;
        }
        if (row->message_line != 0) {
            fault("%s:%u: rule %u is given twice (first on line %u)", source.c_str(), number, rule,
                  row->message_line);
            continue;
        }
        row->message_line = number;
        std::string_view field = column(text, 1);
        if (row->field != nullptr && field != row->field->name)
            fault("%s:%u: rule %u: field %.*s, the rule table has %s", source.c_str(), number, rule,
                  static_cast<int>(field.size()), field.data(), row->field->name);
        std::string severity(column(text, 2));
        if (severity != std::to_string(row->entry->severity))
            fault("%s:%u: rule %u: severity %s, the rule table has %d", source.c_str(), number,
                  rule, severity.c_str(), row->entry->severity);
    }
    if (got == kReadFailed) fault("Can't read: %s", source.c_str());
    reader_close(reader);
    for (const RuleRow& r : rows)
        if (r.message_line == 0)
            fault("%s: no message for rule %d", source.c_str(), r.entry->rule_number);
    if (faults == 0 && open_rule_text_file(source)) {
        for (RuleRow& r : rows) r.message = long_error_message(static_cast<uint32_t>(r.entry->rule_number));
        close_rule_text_file();
    }
}

// ---- Output -----------------------------------------------------------------

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 32 || u == 127) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string json(const std::vector<RuleRow>& rows) {
    std::string out = "{\n  \"record\": ";
    append_json_string(out, record.record_type_code);
    out += ",\n  \"record_number\": " + std::to_string(record.record_number);
    out += ",\n  \"rules_version\": ";
    append_json_string(out, record.rules_version);
    out += ",\n  \"date_written\": ";
    append_json_string(out, record.date_written);
    out += ",\n  \"record_length\": " + std::to_string(record.record_length);
    out += ",\n  \"fields\": [";
    for (int32_t i = 0; i < record.field_count; ++i) {
        const FLD& f = record.field_table[i];
        out += i ? ",\n    " : "\n    ";
        out += "{\"number\": " + std::to_string(f.number) + ", \"name\": ";
        append_json_string(out, f.name);
        out += ", \"start\": " + std::to_string(f.start_offset + 1);
        out += ", \"width\": " + std::to_string(f.width) + ", \"holds\": ";
        append_json_string(out, record.field_notes[i]);
        out += ", \"rules\": [";
        const char* separator = "";
        for (const RuleRow& r : rows)
            if (r.field == &f) {
                out += separator + std::to_string(r.entry->rule_number);
                separator = ", ";
            }
        out += "]}";
    }
    out += "\n  ],\n  \"rules\": [";
    for (size_t i = 0; i < rows.size(); ++i) {
        const RuleRow& r = rows[i];
        out += i ? ",\n    " : "\n    ";
        out += "{\"rule\": " + std::to_string(r.entry->rule_number);
        out += ", \"field\": " + std::to_string(r.field->number) + ", \"name\": ";
        append_json_string(out, r.field->name);
        out += ", \"severity\": " + std::to_string(r.entry->severity) + ", \"short_text\": ";
        append_json_string(out, r.short_text);
        out += ", \"message\": ";
        append_json_string(out, r.message);
        out += "}";
    }
    out += "\n  ]\n}\n";
    return out;
}

// A text as a Markdown table cell: shown as it stands.  Backslashes, the
// characters of emphasis, code and links, and the cell separator are
// escaped; "<" and "&" only where they could begin an HTML tag or an entity;
// a control character becomes a blank.
void append_markdown_cell(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        bool letter = (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z');
        if (c != '\0' && std::strchr("\\`*_[]|", c) != nullptr) {
            out += '\\';
            out += c;
        } else if (c == '<' && (letter || next == '/' || next == '!' || next == '?')) {
            out += "\\<";
        } else if (c == '&' && (letter || next == '#')) {
            out += "\\&";
        } else if (static_cast<unsigned char>(c) < 32 || c == 127) {
            out += ' ';
        } else {
            out += c;
        }
    }
}

std::string markdown(const std::vector<RuleRow>& rows) {
    const std::string code = record.record_type_code;
    const char* title = VARN_RECORD_TITLE;
    std::string out;
    out += "# " + code + ": fields and rules of " + title + "\n\n";
    out += "<!-- Made by record_reference_" + code + " --markdown data/ from the tables compiled "
           "into " + code + " and the shipped rule texts; a test fails when this file differs "
           "from the tool's output. -->\n\n";
    out += "Record type code " + code + " (record number " + std::to_string(record.record_number) +
           "), rules version " + record.rules_version + ", written " + record.date_written + ".\n\n";
    out += "- **Fixed-length input** (`-tf`): a line of " + std::to_string(record.record_length) +
           " characters, each field at the start position and width below, padded with blanks.\n";
    out += "- **Comma-separated input** (the default): the same fields in the same order, one per "
           "column.\n";
    out += "- **Severity**: 10 or more is an error, 9 or less a warning (written and counted only as "
           "the warning level `-w` allows).\n";
    out += "- **Short text**: the error text shown with `-x` and in database mode (`errors_" + code +
           ".txt`, the source of `" + code + ".bin`). **Message**: the long message of the rules "
           "summary in database mode (`" + record.rule_text_file_name + "`).\n\n";

    out += "## Fields\n\n";
    out += "| No. | Name | Start | Width | Positions | Holds | Rules |\n";
    out += "|---:|---|---:|---:|---|---|---|\n";
    for (int32_t i = 0; i < record.field_count; ++i) {
        const FLD& f = record.field_table[i];
        out += "| " + std::to_string(f.number) + " | ";
        append_markdown_cell(out, f.name);
        out += " | " + std::to_string(f.start_offset + 1) + " | " + std::to_string(f.width) + " | " +
               std::to_string(f.start_offset + 1) + "-" + std::to_string(f.start_offset + f.width) +
               " | ";
        append_markdown_cell(out, record.field_notes[i]);
        out += " |";
        const char* separator = " ";
        for (const RuleRow& r : rows)
            if (r.field == &f) {
                out += separator + std::to_string(r.entry->rule_number);
                separator = ", ";
            }
        out += " |\n";
    }

    out += "\n## Rules\n\n";
    out += "In the order of the rules summary: grouped by field, which is not always the order "
           "in which the rules are tested.\n\n";
    out += "| Rule | Field | Severity | Short text | Message |\n";
    out += "|---:|---|---:|---|---|\n";
    for (const RuleRow& r : rows) {
        out += "| " + std::to_string(r.entry->rule_number) + " | " + std::to_string(r.field->number) +
               " ";
        append_markdown_cell(out, r.field->name);
        out += " | " + std::to_string(r.entry->severity) +
               (r.entry->severity <= 9 ? " (warning)" : "") + " | ";
        append_markdown_cell(out, r.short_text);
        out += " | ";
        append_markdown_cell(out, r.message);
        out += " |\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "record_reference";
    const std::string code = record.record_type_code;
    auto usage = [&](FILE* to) {
        std::fprintf(to, usage_text, program, code.c_str(), code.c_str(),
                     record.rule_text_file_name);
    };
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        usage(stdout);
        return 0;
    }
    const bool as_json = argc == 3 && std::strcmp(argv[1], "--json") == 0;
    if (argc != 3 || (!as_json && std::strcmp(argv[1], "--markdown") != 0)) {
        usage(stderr);
        return 2;
    }
    std::string folder = argv[2];
    if (!folder.empty() && folder.back() != '/') folder += '/';

    std::vector<RuleRow> rows;
    check_tables(rows);
    read_short_texts(folder + "errors_" + code + ".txt", rows);
    read_messages(folder + record.rule_text_file_name, rows);
    if (faults != 0) {
        std::fprintf(stderr, "%u fault(s): no reference printed\n", faults);
        return 1;
    }
    const std::string out = as_json ? json(rows) : markdown(rows);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "Can't write: standard output\n");
        return 1;
    }
    return 0;
}
