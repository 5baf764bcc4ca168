// Glue for the page: the calls the page's worker makes into the module (one
// module for both records).
//
// web_run is one run of the library (varn_validate) with its callbacks
// turned into what the worker takes: the console's bytes as they are
// written, each finding and each data structure error as a binary record,
// in blocks, and the totals as JSON at the end.  web_data_line shows one
// data line cut into its fields.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/api/varn.h"
#include "engine/input/field_access.h"
#include "engine/input/line_reader.h"
#include "engine/run/fatal.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "records/records.h"

// What the module hands the worker (worker.js defines them on the module
// object before the module starts).
EM_JS(void, web_console, (int stream, const char* bytes, size_t length), {
    Module.webConsole(stream, HEAPU8.subarray(bytes, bytes + length));
});
EM_JS(void, web_records, (const unsigned char* bytes, size_t length), {
    Module.webRecords(HEAPU8.subarray(bytes, bytes + length));
});
EM_JS(void, web_totals, (const char* json), { Module.webTotals(UTF8ToString(json)); });

namespace {

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// ------------------------------------------------------------ the records
//
// The findings and data structure errors of a run, one binary record each,
// little-endian, in report order:
//   offset  0  u32  the record's size in bytes, its header included
//           4  u8   kind: 1 a finding, 2 a data structure error, 3 a rule's texts
//           5  u8   1: an error (severity 10 or more); 0: a warning
//           6  u16  the field number (0 for a data structure error)
//           8  u32  the rule number (0 for a data structure error)
//          12  i32  the severity
//          16  f64  the data line, from 1
//          24  f64  where the line starts in the data file
//          32  u32  length of text 1, 36 u32 of text 2, 40 u32 of text 3
//          44       text 1, text 2, text 3
// The texts: a finding's STAFFID, its value and its field's name; a data
// structure error's message; a rule's short text and long message, each
// length 0xffffffff (and no bytes) when the run did not load it.  A rule's
// texts come once a run, before the first finding of the rule.
constexpr size_t kHeader = 44;
constexpr uint32_t kNotLoaded = 0xffffffffu;
enum Kind : uint8_t { kFinding = 1, kStructure = 2, kRuleTexts = 3 };

constexpr size_t kBlock = 256 << 10;
unsigned char block[kBlock];
size_t used = 0;

void flush_records() {
    if (used > 0) web_records(block, used);
    used = 0;
}

void put_u32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }
void put_f64(unsigned char* p, double v) { std::memcpy(p, &v, 8); }

// Room for a record of n bytes (a text past the block's size is cut).
unsigned char* room(size_t n) {
    if (used + n > kBlock) flush_records();
    return block + used;
}

struct Text {
    const char* bytes;
    uint32_t length;  // kNotLoaded: none
};

size_t text_size(Text t) { return t.length == kNotLoaded ? 0 : t.length; }

void put_record(Kind kind, int is_error, int field, uint32_t rule, int severity, uint64_t line, uint64_t offset,
                Text a, Text b, Text c) {
    // Texts cut so that a record always fits a block.
    constexpr uint32_t kMaxText = (kBlock - kHeader) / 3;
    for (Text* t : {&a, &b, &c})
        if (t->length != kNotLoaded && t->length > kMaxText) t->length = kMaxText;
    const size_t n = kHeader + text_size(a) + text_size(b) + text_size(c);
    unsigned char* p = room(n);
    put_u32(p, static_cast<uint32_t>(n));
    p[4] = kind;
    p[5] = static_cast<unsigned char>(is_error);
    const uint16_t f = static_cast<uint16_t>(field);
    std::memcpy(p + 6, &f, 2);
    put_u32(p + 8, rule);
    put_u32(p + 12, static_cast<uint32_t>(severity));
    put_f64(p + 16, static_cast<double>(line));
    put_f64(p + 24, static_cast<double>(offset));
    put_u32(p + 32, a.length);
    put_u32(p + 36, b.length);
    put_u32(p + 40, c.length);
    unsigned char* q = p + kHeader;
    for (Text t : {a, b, c}) {
        if (text_size(t) == 0) continue;
        std::memcpy(q, t.bytes, t.length);
        q += t.length;
    }
    used += n;
}

Text text_of(const char* bytes, size_t length) {
    if (bytes == nullptr) return {"", kNotLoaded};
    return {bytes, static_cast<uint32_t>(length)};
}

// The rules whose texts were handed over in this run: an open-addressed set
// of rule numbers (a record has at most a few hundred rules).
constexpr size_t kRuleSlots = 1024;
uint32_t rules_seen[kRuleSlots];

// Answers whether the rule is new to the run, and notes it.
bool first_of_rule(uint32_t rule) {
    const uint32_t key = rule + 1;  // 0 marks a free slot
    for (size_t i = (key * 2654435761u) % kRuleSlots;; i = (i + 1) % kRuleSlots) {
        if (rules_seen[i] == key) return false;
        if (rules_seen[i] == 0) {
            rules_seen[i] = key;
            return true;
        }
    }
}

void on_console(void*, int stream, const char* bytes, size_t length) { web_console(stream, bytes, length); }

void on_finding(void*, const varn_finding* f) {
    if (first_of_rule(f->rule))
        put_record(kRuleTexts, f->is_error, f->field_number, f->rule, f->severity, f->line, f->byte_offset,
                   text_of(f->short_text, f->short_text_length),
                   text_of(f->message, f->message != nullptr ? std::strlen(f->message) : 0), Text{"", 0});
    put_record(kFinding, f->is_error, f->field_number, f->rule, f->severity, f->line, f->byte_offset,
               text_of(f->staff_id, f->staff_id_length), text_of(f->value, f->value_length),
               text_of(f->field_name, std::strlen(f->field_name)));
}

void on_structure_error(void*, std::string_view message) {
    put_record(kStructure, 1, 0, 0, 0, run.line_number, run.line_offset, text_of(message.data(), message.size()),
               Text{"", 0}, Text{"", 0});
}

void on_totals(void*, const varn_totals* t) {
    flush_records();
    std::string json = "{\"status\": " + std::to_string(t->status);
    json += ", \"lines\": " + std::to_string(t->lines);
    json += ", \"errors\": " + std::to_string(t->errors);
    json += ", \"warnings\": " + std::to_string(t->warnings);
    json += ", \"stopped_at_limit\": " + std::to_string(t->stopped_at_limit);
    json += ", \"data_structure_error\": " + std::to_string(t->data_structure_error);
    json += ", \"internal_error\": " + std::to_string(t->internal_error);
    json += ", \"internal_error_name\": ";
    append_json_string(json, t->internal_error != 0 ? internal_error_name(t->internal_error) : "");
    json += ", \"message\": ";
    append_json_string(json, t->message != nullptr ? t->message : "");
    json += ", \"rules\": [";
    for (size_t i = 0; i < t->rule_count; ++i) {
        const varn_rule_count& r = t->rules[i];
        if (i) json += ", ";
        json += "[" + std::to_string(r.rule) + ", " + std::to_string(r.field_number) + ", " +
                std::to_string(r.severity) + ", " + std::to_string(r.count) + "]";
    }
    json += "]}";
    web_totals(json.c_str());
}

// ------------------------------------------------------------ one data line

std::string json;  // the answer of the last web_data_line

const RecordDefinition* definition_of(const char* code) {
    if (std::string_view(code) == "71030") return &person_definition;
    if (std::string_view(code) == "71040") return &contract_definition;
    return nullptr;
}

char piece[kLinePiece + 1];

}  // namespace

// One run of the record's validator on the command line argv[0] to
// argv[argc - 1] in the module's working folder; answers the exit status.
// The console, the records and the totals reach the worker through
// web_console, web_records and web_totals as the run goes.
extern "C" EMSCRIPTEN_KEEPALIVE int web_run(const char* record_code, int argc, const char* const* argv) {
    used = 0;
    std::memset(rules_seen, 0, sizeof rules_seen);
    varn_callbacks calls{};
    calls.console = on_console;
    calls.finding = on_finding;
    calls.totals = on_totals;
    use_structure_sink(on_structure_error, nullptr);
    const int status = varn_validate(record_code, argc, argv, nullptr, &calls);
    use_structure_sink(nullptr, nullptr);
    flush_records();
    return status;
}

// The line (the piece of at most 4094 characters, as the line loop reads
// it) that starts at byte `offset` of the file, its line end taken off, and
// cut into the record's fields with the engine's own splitter for the input
// type (1 comma separated, 2 tab separated, 3 fixed length), as a run cuts
// it.  Returns JSON text, valid until the next call:
//   {"found": 1, "text": "...", "count": n, "fields": ["value", ...],
//    "spans": [[start, length], ...]}
// with one value per field of the record (empty where the line does not
// reach) and where it stands in the text (start -1 where it does not), n
// being the splitter's result (for comma-separated lines -1 means a
// misplaced double quote); {"found": 0} past the end of the file.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_data_line(const char* record_code, const char* path, double offset,
                                                          int input_type) {
    const RecordDefinition* definition = definition_of(record_code);
    json = "{\"found\": 0}";
    if (definition == nullptr || !(offset >= 0)) return json.c_str();
    // (No run has put a record in place here.)
    use_record(*definition);
    LineReader reader;
    if (!reader_open(reader, path)) return json.c_str();
    size_t length = 0;
    const off_t at = static_cast<off_t>(offset);
    const bool found = fseeko(reader.file, at, SEEK_SET) == 0 &&
                       reader_next(reader, piece, kLinePiece, &length) == kReadLine;
    reader_close(reader);
    if (!found) return json.c_str();
    std::string_view text(piece, length);
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    }
    settings.input_type = input_type == kFixedLength    ? kFixedLength
                          : input_type == kTabSeparated ? kTabSeparated
                                                        : kCommaSeparated;
    json = "{\"found\": 1, \"text\": ";
    append_json_string(json, text);
    int count = load_current_line(text);
    json += ", \"count\": " + std::to_string(count) + ", \"fields\": [";
    for (int i = 0; i < record.field_count; ++i) {
        if (i) json += ", ";
        append_json_string(json, field_value_view(i));
    }
    // Where each field stands in the line's text: its whole width in a
    // fixed-length line, its value in a separated one.
    json += "], \"spans\": [";
    const char* const first = run.line_buffer;
    const char* const last = run.line_buffer + run.line_length;
    for (int i = 0; i < record.field_count; ++i) {
        if (i) json += ", ";
        const std::string_view v = settings.input_type == kFixedLength ? field_text_view(i) : field_value_view(i);
        const bool inside = v.data() >= first && v.data() + v.size() <= last;
        json += "[" + std::to_string(inside ? v.data() - first : -1) + ", " + std::to_string(inside ? v.size() : 0) + "]";
    }
    json += "]}";
    return json.c_str();
}
