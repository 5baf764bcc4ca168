// record_reference: prints the reference of the record definition it is
// linked with (built once per record: record_reference_71040,
// record_reference_71030), as Markdown or as JSON, on standard output:
//   - the field table: number, name, start position and width in the
//     fixed-length layout, what the field holds (the record's field notes,
//     with the codes of the code tables they name in braces written from
//     those tables), the rules of the field in rule-table order, and the
//     field's value in a line that passes every rule;
//   - the rule table, in the order of the rules summary: rule number (as
//     here and as error lines print it), field, severity, the short error
//     text (from errors_NNNNN.txt, the source of the error text store) and
//     the long message (from the rule text file NNNNNrl.csv, read by the
//     engine as the rules summary reads it);
//   - the codes of the valid-entries file NNNNNva.csv, field by field;
//   - the line that passes every rule, comma separated and fixed length.
//
// The sources must agree: a rule without a short text or a message, a text or
// message for a rule the table does not hold, a rule given twice, a field or
// severity in the rule text file that differs from the rule table, a field
// table that is not in order, a valid entry for no field, a field note that
// says the field takes a listed code when the valid-entries file lists none
// for it (or the other way round), a note that names a rule the table does
// not hold, or an example value that does not fit its field is a fault.
// Every fault is reported on standard error and nothing is printed on
// standard output.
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

#include "engine/input/line_reader.h"
#include "engine/lists/error_texts.h"
#include "engine/run/record_definition.h"
#include "error_text_source.h"
#include "records/common/field_notes.h"
#include "records/records.h"

#ifndef VARN_RECORD_TITLE
#define VARN_RECORD_TITLE "the record"
#endif
// The record's name in the names of its note terms and field examples
// (contract_note_terms, contract_field_examples), from the build.
#ifndef VARN_RECORD
#error "VARN_RECORD names the record the tool is linked with (contract, person)"
#endif
#define VARN_JOIN2(a, b) a##b
#define VARN_JOIN(a, b) VARN_JOIN2(a, b)
extern const FieldNoteTerm VARN_JOIN(VARN_RECORD, _note_terms)[];
extern const char* const VARN_JOIN(VARN_RECORD, _field_examples)[];

namespace {

// The engine reads the rule text file in pieces of at most this many
// characters and cuts a long message to 599 characters; it reads a lookup
// file such as the valid-entries file in pieces of 4094 characters.
constexpr size_t kRuleLinePiece = 1023;
constexpr size_t kLongestMessage = 599;
constexpr size_t kLookupLinePiece = 4094;

const char usage_text[] =
    "Usage: %s --markdown|--json DATA_DIR\n"
    "\n"
    "Prints the field table and the rule table of the record %s validates,\n"
    "as Markdown or as JSON, from the tables compiled into the program and the\n"
    "texts in DATA_DIR: the short texts of errors_%s.txt, the long messages\n"
    "of %s and the codes of %s; with them a line that passes every\n"
    "rule.  Any disagreement between them is reported on standard error, and\n"
    "then nothing is printed (exit status 1).\n";

// One rule of the rule table with its texts.
struct RuleRow {
    const RuleEntry* entry;
    const FLD* field;         // the field of its field number, or null
    std::string short_text;   // empty until found in the source
    std::string message;      // the long message as the engine reads it
    unsigned text_line = 0;   // line of the short text in its source (0: none)
    unsigned message_line = 0;  // line in the rule text file (0: none)
};

// A code of the valid-entries file, with its description.
struct ValidEntry {
    std::string code;
    std::string description;
};

// What the reference says of each field besides the tables: its note with
// the terms in braces written out, its valid entries, its example value.
struct FieldFacts {
    std::string note;
    std::vector<ValidEntry> entries;
    std::string example;
    size_t group = 0;  // the codes table it shares (fields with the same codes)
};
std::vector<FieldFacts> facts;

// The fields of one codes table: those whose valid entries are the same.
struct CodeGroup {
    std::vector<int32_t> fields;
    std::string heading;  // "Codes of ACT1, ACT2 and ACT3"
    std::string anchor;   // its anchor in the Markdown
};
std::vector<CodeGroup> code_groups;

// The example line in both layouts.
std::string comma_line;
std::string fixed_line;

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

// ---- Field notes, valid entries, example line -------------------------------

std::string fixed_name(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "A", "A or B", "A, B or C" (with `last` "and" for "A, B and C").
std::string word_list(const std::vector<std::string>& words, const char* last) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() ? std::string(" ") + last + " " : ", ";
        out += words[i];
    }
    return out;
}

// The codes of a code table, each once, in table order; three or more codes
// in a row that are numbers of one length, each one more than the one before,
// are written as a range ("1001-1004", "5-9").
std::string code_table_text(const CodeTable& table) {
    std::vector<std::string> codes;
    for (const char (*slot)[6] = table.slots; (*slot)[0] != '\0'; ++slot) {
        std::string code = fixed_name(*slot, sizeof *slot);
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    auto next = [&](size_t i) {
        return i + 1 < codes.size() && all_digits(codes[i]) && all_digits(codes[i + 1]) &&
               codes[i].size() == codes[i + 1].size() &&
               std::stoul(codes[i + 1]) == std::stoul(codes[i]) + 1;
    };
    std::vector<std::string> words;
    for (size_t i = 0; i < codes.size();) {
        size_t j = i;
        while (next(j)) ++j;
        if (j - i >= 2) {
            words.push_back(codes[i] + "-" + codes[j]);
        } else {
            for (size_t k = i; k <= j; ++k) words.push_back(codes[k]);
        }
        i = j + 1;
    }
    return word_list(words, "or");
}

// The note of field i with each "{term}" written out from its code table.
std::string expanded_note(int32_t i) {
    const FLD& f = record.field_table[i];
    std::string note = record.field_notes[i];
    size_t open;
    while ((open = note.find('{')) != std::string::npos) {
        const size_t close = note.find('}', open);
        const std::string term = note.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        const FieldNoteTerm* t = VARN_JOIN(VARN_RECORD, _note_terms);
        while (t->name != nullptr && term != t->name) ++t;
        if (close == std::string::npos || t->name == nullptr) {
            fault("field notes: %s names {%s}, which is no code table of the record", f.name, term.c_str());
            return note;
        }
        note.replace(open, close - open + 1, code_table_text(*t->codes));
    }
    return note;
}

// The valid-entries file as the engine reads it: one field,code,description
// line per code, the code going to the field the first column names.
void read_valid_entries(const std::string& source) {
    LineReader reader;
    if (!reader_open(reader, source)) {
        fault("Can't open: %s", source.c_str());
        return;
    }
    std::string text;
    const ReadResult got = reader_read_all(reader, text);
    reader_close(reader);
    if (got == kReadFailed) {
        fault("Can't read: %s", source.c_str());
        return;
    }
    unsigned number = 0;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + from, end - from);
        from = end + 1;
        ++number;
        if (line.size() + 1 > kLookupLinePiece) {
            fault("%s:%u: line longer than %zu characters", source.c_str(), number, kLookupLinePiece - 1);
            continue;
        }
        const size_t first = line.find(',');
        const size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
        if (second == std::string_view::npos || line.find('"') != std::string_view::npos) {
            fault("%s:%u: not field,code,description (without double quotes)", source.c_str(), number);
            continue;
        }
        const std::string name(line.substr(0, first));
        ValidEntry entry{std::string(line.substr(first + 1, second - first - 1)),
                         std::string(line.substr(second + 1))};
        int32_t field = 0;
        while (field < record.field_count && name != record.field_table[field].name) ++field;
        if (field == record.field_count) {
            fault("%s:%u: %s names no field of the record", source.c_str(), number, name.c_str());
            continue;
        }
        const FLD& f = record.field_table[field];
        std::vector<ValidEntry>& entries = facts[field].entries;
        if (entry.code.empty() || entry.code.size() > static_cast<size_t>(f.width)) {
            fault("%s:%u: code \"%s\" of %s is not 1 to %d characters", source.c_str(), number,
                  entry.code.c_str(), f.name, f.width);
        } else if (std::any_of(entries.begin(), entries.end(),
                               [&](const ValidEntry& e) { return e.code == entry.code; })) {
            fault("%s:%u: code %s of %s is given twice", source.c_str(), number, entry.code.c_str(), f.name);
        } else {
            entries.push_back(std::move(entry));
        }
    }
}

// The anchor a Markdown heading gets: small letters, digits, "-" and "_",
// each blank a "-".
std::string anchor_of(std::string_view heading) {
    std::string out;
    for (char c : heading) {
        if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') out += c;
        else if (c == ' ') out += '-';
    }
    return out;
}

bool same_entries(const std::vector<ValidEntry>& a, const std::vector<ValidEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ValidEntry& x, const ValidEntry& y) {
        return x.code == y.code && x.description == y.description;
    });
}

// The notes, the valid entries and the example values of every field, and
// what they must agree on: a note says the field takes a code listed in the
// valid-entries file exactly when the file lists codes for it; a five-digit
// number in a note is a rule of the table or a listed code (the record type
// codes); an example value fits its field and holds no comma, double quote
// or control character.
void gather_field_facts(const std::string& valid_entries_file) {
    facts.assign(static_cast<size_t>(record.field_count), {});
    read_valid_entries(valid_entries_file);
    const std::string va_name = fixed_name(record.valid_entries_file_name, sizeof record.valid_entries_file_name);
    const std::string listed = "code listed in " + va_name;
    const char* const* examples = VARN_JOIN(VARN_RECORD, _field_examples);
    for (int32_t i = 0; i < record.field_count; ++i) {
        const FLD& f = record.field_table[i];
        FieldFacts& ff = facts[i];
        if (record.field_notes == nullptr || record.field_notes[i] == nullptr) continue;
        ff.note = expanded_note(i);
        const bool says = ff.note.find(listed) != std::string::npos;
        if (says && ff.entries.empty())
            fault("field notes: %s takes a %s, which lists none for it", f.name, listed.c_str());
        if (!says && !ff.entries.empty())
            fault("field notes: %s lists codes for %s, whose note does not say it takes a %s", va_name.c_str(),
                  f.name, listed.c_str());
        for (size_t p = 0; p < ff.note.size();) {
            size_t q = p;
            while (q < ff.note.size() && ff.note[q] >= '0' && ff.note[q] <= '9') ++q;
            if (q == p) {
                ++p;
                continue;
            }
            const std::string n = ff.note.substr(p, q - p);
            const bool rule = std::any_of(record.rule_table, record.rule_table + record.rule_count,
                                          [&](const RuleEntry& r) { return std::to_string(r.rule_number) == n; });
            const bool code = std::any_of(facts.begin(), facts.end(), [&](const FieldFacts& other) {
                return std::any_of(other.entries.begin(), other.entries.end(),
                                   [&](const ValidEntry& e) { return e.code == n; });
            });
            if (n.size() == 5 && !rule && !code && n != record.record_type_code)
                fault("field notes: %s names rule %s, which the rule table does not hold", f.name, n.c_str());
            p = q;
        }
        ff.example = examples[i] != nullptr ? examples[i] : "";
        bool plain = !ff.example.empty();
        for (char c : ff.example) plain = plain && c >= 32 && c < 127 && c != ',' && c != '"';
        if (!plain || ff.example.size() > static_cast<size_t>(f.width))
            fault("field examples: \"%s\" of %s is not 1 to %d characters without comma, double quote or "
                  "control character",
                  ff.example.c_str(), f.name, f.width);
        if (i > 0) comma_line += ',';
        comma_line += ff.example;
        fixed_line += ff.example;
        fixed_line.append(static_cast<size_t>(f.width) - std::min(ff.example.size(), static_cast<size_t>(f.width)), ' ');
    }
    // The codes tables: fields with the same codes share one.
    for (int32_t i = 0; i < record.field_count; ++i) {
        FieldFacts& ff = facts[i];
        if (ff.entries.empty()) continue;
        size_t g = 0;
        while (g < code_groups.size() && !same_entries(facts[code_groups[g].fields[0]].entries, ff.entries)) ++g;
        if (g == code_groups.size()) code_groups.push_back({});
        code_groups[g].fields.push_back(i);
        ff.group = g;
    }
    for (CodeGroup& g : code_groups) {
        std::vector<std::string> names;
        for (int32_t i : g.fields) names.push_back(record.field_table[i].name);
        g.heading = "Codes of " + word_list(names, "and");
        g.anchor = anchor_of(g.heading);
    }
}

// A rule number as error lines print it: six digits.
std::string printed_rule(int32_t rule) {
    char text[16];
    std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(rule));
    return text;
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
        append_json_string(out, facts[i].note);
        out += ", \"rules\": [";
        const char* separator = "";
        for (const RuleRow& r : rows)
            if (r.field == &f) {
                out += separator + std::to_string(r.entry->rule_number);
                separator = ", ";
            }
        out += "], \"example\": ";
        append_json_string(out, facts[i].example);
        out += ", \"valid_entries\": [";
        separator = "";
        for (const ValidEntry& e : facts[i].entries) {
            out += separator;
            out += "{\"code\": ";
            append_json_string(out, e.code);
            out += ", \"description\": ";
            append_json_string(out, e.description);
            out += "}";
            separator = ", ";
        }
        out += "]}";
    }
    out += "\n  ],\n  \"rules\": [";
    for (size_t i = 0; i < rows.size(); ++i) {
        const RuleRow& r = rows[i];
        out += i ? ",\n    " : "\n    ";
        out += "{\"rule\": " + std::to_string(r.entry->rule_number);
        out += ", \"in_error_lines\": ";
        append_json_string(out, printed_rule(r.entry->rule_number));
        out += ", \"field\": " + std::to_string(r.field->number) + ", \"name\": ";
        append_json_string(out, r.field->name);
        out += ", \"severity\": " + std::to_string(r.entry->severity) + ", \"short_text\": ";
        append_json_string(out, r.short_text);
        out += ", \"message\": ";
        append_json_string(out, r.message);
        out += "}";
    }
    out += "\n  ],\n  \"example_lines\": {\"comma\": ";
    append_json_string(out, comma_line);
    out += ", \"fixed\": ";
    append_json_string(out, fixed_line);
    out += "}\n}\n";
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
    const std::string va_name = fixed_name(record.valid_entries_file_name, sizeof record.valid_entries_file_name);
    const char* title = VARN_RECORD_TITLE;
    std::string out;
    out += "# " + code + ": fields and rules of " + title + "\n\n";
    out += "<!-- Made by record_reference_" + code + " --markdown data/ from the tables compiled "
           "into " + code + " and the shipped data files; do not edit by hand: cmake --build build "
           "--target reference_docs writes it, and a test fails when it differs. -->\n\n";
    out += "Record type code " + code + " (record number " + std::to_string(record.record_number) +
           "), rules version " + record.rules_version + ", written " + record.date_written + ".\n\n";
    out += "- **Fixed-length input** (`-tf`): a line of " + std::to_string(record.record_length) +
           " characters, each field at the start position and width below, padded with blanks.\n";
    out += "- **Comma-separated input** (the default): the same fields in the same order, one per "
           "column.\n";
    out += "- **Holds** says what the field's rules accept; `-g1` to `-g4` are the country switches "
           "(England, Scotland, Wales, Northern Ireland). A code listed in " + va_name +
           " is one of the [valid codes](#valid-codes), matched whole.\n";
    out += "- **Only the first broken rule of a field is reported**: each field's rules are tested "
           "in a fixed order, not always the order of the tables below, and the first one a line "
           "breaks is the one reported for that field on that line; the field's later rules are not "
           "tested there. So a line mended for one rule can show another rule of the same field on "
           "the next run.\n";
    out += "- **Rule numbers** are printed with six digits in error lines and in the database-mode "
           "files (" + printed_rule(rows.empty() ? 0 : rows[0].entry->rule_number) + ", in the column "
           "headed Error or Rule), with five in the rules summary and here (" +
           std::to_string(rows.empty() ? 0 : rows[0].entry->rule_number) +
           "): the rules table gives both, so that a search for either finds the rule.\n";
    out += "- **Severity**: 10 or more is an error, 9 or less a warning (written and counted only as "
           "the warning level `-w` allows).\n";
    out += "- **Short text**: the error text shown with `-x` and in database mode (`errors_" + code +
           ".txt`, the source of `" + code + ".bin`). **Message**: the long message of the rules "
           "summary in database mode (`" + record.rule_text_file_name + "`).\n";
    out += "- **Example**: the field's value in [a line that passes every rule](#a-valid-line).\n\n";

    out += "## Fields\n\n";
    out += "| No. | Name | Start | Width | Positions | Holds | Rules | Example |\n";
    out += "|---:|---|---:|---:|---|---|---|---|\n";
    for (int32_t i = 0; i < record.field_count; ++i) {
        const FLD& f = record.field_table[i];
        out += "| " + std::to_string(f.number) + " | ";
        append_markdown_cell(out, f.name);
        out += " | " + std::to_string(f.start_offset + 1) + " | " + std::to_string(f.width) + " | " +
               std::to_string(f.start_offset + 1) + "-" + std::to_string(f.start_offset + f.width) +
               " | ";
        append_markdown_cell(out, facts[i].note);
        if (!facts[i].entries.empty()) out += " Codes: [below](#" + code_groups[facts[i].group].anchor + ").";
        out += " |";
        const char* separator = " ";
        for (const RuleRow& r : rows)
            if (r.field == &f) {
                out += separator + std::to_string(r.entry->rule_number);
                separator = ", ";
            }
        out += " | ";
        append_markdown_cell(out, facts[i].example);
        out += " |\n";
    }

    out += "\n## Rules\n\n";
    out += "In the order of the rules summary: grouped by field, which is not always the order "
           "in which the rules are tested.\n\n";
    out += "| Rule | In error lines | Field | Severity | Short text | Message |\n";
    out += "|---:|---:|---|---:|---|---|\n";
    for (const RuleRow& r : rows) {
        out += "| " + std::to_string(r.entry->rule_number) + " | " + printed_rule(r.entry->rule_number) +
               " | " + std::to_string(r.field->number) + " ";
        append_markdown_cell(out, r.field->name);
        out += " | " + std::to_string(r.entry->severity) +
               (r.entry->severity <= 9 ? " (warning)" : "") + " | ";
        append_markdown_cell(out, r.short_text);
        out += " | ";
        append_markdown_cell(out, r.message);
        out += " |\n";
    }

    out += "\n## Valid codes\n\n";
    out += "The codes of " + va_name + " as shipped (`data/` of the source tree, "
           "`share/varn-validators/` once installed), for each field whose rules test them; fields "
           "with the same codes share a table. A run takes the codes of the " + va_name +
           " in its working folder, which for a real return is the institution's own and may list "
           "others. A value matches a code only when it is the code exactly, in case and length.\n";
    for (const CodeGroup& g : code_groups) {
        out += "\n### " + g.heading + "\n\n";
        out += "| Code | Meaning |\n";
        out += "|---|---|\n";
        for (const ValidEntry& e : facts[g.fields[0]].entries) {
            out += "| ";
            append_markdown_cell(out, e.code);
            out += " | ";
            append_markdown_cell(out, e.description);
            out += " |\n";
        }
    }

    out += "\n## A valid line\n\n";
    out += "A line that passes every rule with the shipped data files, with no country switch and "
           "with `-g1` (a test runs it through " + code + " in both layouts). Comma separated:\n\n";
    out += "```\n" + comma_line + "\n```\n\n";
    out += "Fixed length (`-tf`), " + std::to_string(fixed_line.size()) +
           " characters, each field padded with blanks to its width:\n\n";
    out += "```\n" + fixed_line + "\n```\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    use_record(VARN_JOIN(VARN_RECORD, _definition));
    const char* program = argc > 0 ? argv[0] : "record_reference";
    const std::string code = record.record_type_code;
    auto usage = [&](FILE* to) {
        std::fprintf(to, usage_text, program, code.c_str(), code.c_str(), record.rule_text_file_name,
                     record.valid_entries_file_name);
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
    gather_field_facts(folder + fixed_name(record.valid_entries_file_name, sizeof record.valid_entries_file_name));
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
