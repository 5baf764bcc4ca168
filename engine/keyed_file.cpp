// Keyed text files: get_key and set_key over a copy of the whole file.
//
// The copy is the file's text (read in text mode) with a table of sections and
// a table of keys, both in file order; the keys of a section follow one another.
// The lists of the file form are newest first, so everything here walks the
// tables backwards: a search finds the entry that came last in the file, and a
// rewrite writes sections and keys in the reverse of their order as read, with
// a new section first and a new key first within its section.
#include "keyed_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "line_reader.h"
#include "output.h"

namespace {

// Lines are read in pieces of at most this many characters.
constexpr size_t kPiece = 1023;

struct Section {
    std::string_view name;
    size_t first_key;  // index into the key table
    size_t key_count;
};

struct Key {
    std::string_view name;
    std::string_view value;
};

// The one copy of the file (reused from call to call).
struct KeyedCopy {
    std::string text;  // the translated file content; names and values point into it
    std::vector<Section> sections;
    std::vector<Key> keys;
};

KeyedCopy copy;
LineReader reader;
OutStream writer;

using ascii::to_lower;

// Names match without regard to the case of A to Z; every other byte exactly.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (to_lower(a[i]) != to_lower(b[i])) return false;
    }
    return true;
}

// Takes one line (a piece of at most kPiece characters, with its line feed if
// it has one) into the tables.
void take_line(std::string_view line) {
    if (!line.empty() && line[0] == '[') {
        size_t close = line.find(']');
        if (close != std::string_view::npos) {
            copy.sections.push_back({line.substr(1, close - 1), copy.keys.size(), 0});
            return;
        }
    }
    if (copy.sections.empty()) return;  // before the first section head
    // The line break goes; the reader has already dropped the carriage return
    // that stood right before it, and any other one belongs to the value.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    copy.keys.push_back({line.substr(0, equals), line.substr(equals + 1)});
    copy.sections.back().key_count++;
}

// Reads the file into the copy, creating it empty when it does not exist.
// Returns 0 when it can neither be opened nor created (or cannot be read).
int load_keyed_file(const std::string& file_name) {
    copy.text.clear();
    copy.sections.clear();
    copy.keys.clear();
    if (file_name.empty()) return 0;
    FILE* file = std::fopen(file_name.c_str(), "r+b");
    if (file == nullptr) file = std::fopen(file_name.c_str(), "w+b");
    if (file == nullptr) return 0;
    reader_attach(reader, file, file_name);
    ReadResult result = reader_read_all(reader, copy.text);
    reader_close(reader);
    if (result == kReadFailed) {
        copy.text.clear();
        return 0;
    }
    std::string_view rest = copy.text;
    while (!rest.empty()) {
        size_t limit = rest.size() < kPiece ? rest.size() : kPiece;
        const void* lf = std::memchr(rest.data(), '\n', limit);
        size_t n = lf ? static_cast<size_t>(static_cast<const char*>(lf) - rest.data()) + 1 : limit;
        take_line(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    return 1;
}

// The last section of the file with the name, or -1.
long find_section(std::string_view name) {
    for (size_t i = copy.sections.size(); i-- > 0;) {
        if (same_name(copy.sections[i].name, name)) return static_cast<long>(i);
    }
    return -1;
}

// The last key of the section with the name, or -1.
long find_key(const Section& section, std::string_view name) {
    for (size_t i = section.key_count; i-- > 0;) {
        if (same_name(copy.keys[section.first_key + i].name, name)) {
            return static_cast<long>(section.first_key + i);
        }
    }
    return -1;
}

void write_key(std::string_view name, std::string_view value) {
    out_write(writer, name);
    out_write(writer, "=");
    out_write(writer, value);
    out_write(writer, "\n");
}

void write_section_head(std::string_view name) {
    out_write(writer, "[");
    out_write(writer, name);
    out_write(writer, "]\n");
}

// Writes the copy newest first.  The change of one set_key is applied on the
// way: `changed_key` (an index into the key table) gets `value`; or, when
// `changed_key` is -1, a key `key_name` = `value` is written first in section
// `changed_section`; or, when that is -1 too, a new section `section_name`
// holding that key is written first.
void save_keyed_file(const std::string& file_name, long changed_section, long changed_key,
                     std::string_view section_name, std::string_view key_name,
                     std::string_view value) {
    if (!out_open(writer, file_name)) return;
    if (changed_section < 0) {
        write_section_head(section_name);
        write_key(key_name, value);
        out_write(writer, "\n");
    }
    for (size_t s = copy.sections.size(); s-- > 0;) {
        const Section& section = copy.sections[s];
        write_section_head(section.name);
        if (static_cast<long>(s) == changed_section && changed_key < 0) write_key(key_name, value);
        for (size_t k = section.first_key + section.key_count; k-- > section.first_key;) {
            const Key& key = copy.keys[k];
            write_key(key.name, static_cast<long>(k) == changed_key ? value : key.value);
        }
        out_write(writer, "\n");
    }
    out_close(writer);
}

}  // namespace

int get_key(const char* section, const char* key, const char* default_text, char* output,
            size_t size, const std::string& file_name) {
    std::string_view result = default_text ? default_text : "";
    if (load_keyed_file(file_name)) {
        long s = find_section(section);
        if (s >= 0) {
            long k = find_key(copy.sections[static_cast<size_t>(s)], key);
            if (k >= 0) result = copy.keys[static_cast<size_t>(k)].value;
        }
    }
    if (size == 0) return 0;
    size_t n = result.size() < size - 1 ? result.size() : size - 1;
    std::memcpy(output, result.data(), n);
    output[n] = '\0';
    return static_cast<int>(n);
}

int set_key(const char* section, const char* key, const std::string& value,
            const std::string& file_name) {
    if (!load_keyed_file(file_name)) return 1;
    long s = find_section(section);
    long k = s >= 0 ? find_key(copy.sections[static_cast<size_t>(s)], key) : -1;
    save_keyed_file(file_name, s, k, section, key, value);
    return 1;
}
