// Glue for the page: a function that the page's worker calls in a module
// instance on which no run was started, to show one data line cut into its
// fields.  The validation itself is the program's main, started with
// callMain in a fresh instance for every run.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/input/field_access.h"
#include "engine/input/line_reader.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "records/records.h"

namespace {

std::string json;  // the result of the last call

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

// The data file as the line loop reads it, kept open between calls so that
// asking for later and later lines reads the file once.
LineReader reader;
std::string reader_path;
uint32_t pieces_read = 0;
char piece[kLinePiece + 1];

}  // namespace

// The line with that number (from 1) of the file, as the line loop numbers
// them (pieces of at most 4094 characters, a carriage return before a line
// feed dropped, the input ended at a Ctrl-Z), its line end taken off, and
// cut into the record's fields with the engine's own splitter for the input
// type (1 comma separated, 2 tab separated, 3 fixed length), as a run cuts
// it.  Returns JSON text, valid until the next call:
//   {"found": 1, "text": "...", "count": n, "fields": ["value", ...]}
// with one value per field of the record (empty where the line does not
// reach), n being the splitter's result (for comma-separated lines -1 means
// a misplaced double quote); {"found": 0} past the end of the file.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_data_line(const char* path, uint32_t number, int input_type) {
    // The record of this program (no run has put it in place here).
    use_record(std::string_view(VARN_RECORD_CODE) == "71030" ? person_definition : contract_definition);
    if (reader_path != path || number <= pieces_read) {
        reader_close(reader);
        reader_path = path;
        pieces_read = 0;
        if (!reader_open(reader, reader_path)) reader_path.clear();
    }
    size_t length = 0;
    bool found = false;
    while (!reader_path.empty() && pieces_read < number) {
        if (reader_next(reader, piece, kLinePiece, &length) != kReadLine) break;
        found = ++pieces_read == number;
    }
    if (!found) {
        json = "{\"found\": 0}";
        return json.c_str();
    }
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
    json += "]}";
    return json.c_str();
}
