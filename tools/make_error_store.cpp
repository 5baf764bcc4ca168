// make_error_store: turns a readable list of short error texts into the
// binary error text store that the validators read with -x and in database
// mode (71040.bin, 71030.bin).
//
// Source: one rule per line, the rule number, a tab or blank(s), then the
// short text (at most 32 characters, up to the end of the line; trailing
// blanks and a carriage return are dropped).  Lines that are blank or whose
// first non-blank character is '#' are comments.
//
// Store (every integer unsigned 32-bit, most significant byte first):
//   N, then the N rule numbers in source order, then N slots of 32 bytes; a
//   text shorter than 32 characters ends with a zero byte and its slot is
//   zero-filled, a text of exactly 32 characters fills its slot.
//
// With --pad every text is filled up to 32 characters with blanks, so that it
// fills its slot and the error text column of the reports lines up under its
// 32-character heading.
//
// Usage: make_error_store [--pad] SOURCE STORE
// Exit status 0 on success; 1 with a message naming the source line on any
// fault, and then no store is written (nor left behind half written).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t text_slot = 32;

struct StoreEntry {
    uint32_t rule_number;
    unsigned source_line;
    char text[text_slot];  // zero-filled beyond the text
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Parses one source line into entry.  Returns 1 for an entry, 0 for a comment
// or blank line, -1 after printing a message.
int parse_line(std::string_view line, const char* source, unsigned line_number, StoreEntry& entry) {
    line = trim_end(line);
    std::size_t p = 0;
    while (p < line.size() && is_blank(line[p])) ++p;
    if (p == line.size() || line[p] == '#') return 0;

    uint64_t number = 0;
    std::size_t digits = 0;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9') {
        number = number * 10 + static_cast<unsigned>(line[p] - '0');
        ++p;
        if (++digits > 10 || number > 0xFFFFFFFFu) {
            std::fprintf(stderr, "%s:%u: rule number out of range\n", source, line_number);
            return -1;
        }
    }
    if (digits == 0) {
        std::fprintf(stderr, "%s:%u: line does not begin with a rule number\n", source, line_number);
        return -1;
    }
    if (p == line.size() || !is_blank(line[p])) {
        std::fprintf(stderr, "%s:%u: rule number not followed by a tab or blank and a text\n",
                     source, line_number);
        return -1;
    }
    while (p < line.size() && is_blank(line[p])) ++p;
    std::string_view text = line.substr(p);
    if (text.empty()) {
        std::fprintf(stderr, "%s:%u: rule %llu has no text\n", source, line_number,
                     static_cast<unsigned long long>(number));
        return -1;
    }
    if (text.size() > text_slot) {
        std::fprintf(stderr, "%s:%u: text longer than 32 characters (%zu)\n", source, line_number,
                     text.size());
        return -1;
    }
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 127) {
            std::fprintf(stderr, "%s:%u: text holds a control character\n", source, line_number);
            return -1;
        }
    }
    entry.rule_number = static_cast<uint32_t>(number);
    entry.source_line = line_number;
    std::memset(entry.text, 0, sizeof entry.text);
    std::memcpy(entry.text, text.data(), text.size());
    return 1;
}

// Reads the whole source.  Returns 1 on success, 0 after printing a message.
int read_source(const char* source, std::vector<StoreEntry>& entries) {
    FILE* in = std::fopen(source, "rb");
    if (!in) {
        std::fprintf(stderr, "Can't open: %s\n", source);
        return 0;
    }
    char buffer[1024];
    std::string line;
    unsigned line_number = 0;
    int ok = 1;
    while (ok && std::fgets(buffer, sizeof buffer, in)) {
        line.assign(buffer);
        while (!line.empty() && line.back() != '\n' && std::fgets(buffer, sizeof buffer, in))
            line.append(buffer);  // a line longer than the buffer
        ++line_number;
        StoreEntry entry;
        int r = parse_line(line, source, line_number, entry);
        if (r < 0) {
            ok = 0;
        } else if (r > 0) {
            for (const StoreEntry& e : entries) {
                if (e.rule_number == entry.rule_number) {
                    std::fprintf(stderr, "%s:%u: duplicate rule number %u (first on line %u)\n",
                                 source, line_number, entry.rule_number, e.source_line);
                    ok = 0;
                    break;
                }
            }
            if (ok) entries.push_back(entry);
        }
    }
    if (ok && std::ferror(in)) {
        std::fprintf(stderr, "Can't read: %s\n", source);
        ok = 0;
    }
    std::fclose(in);
    return ok;
}

void put_be32(FILE* out, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    std::fwrite(b, 1, 4, out);
}

// Writes the store to a temporary name beside it, then renames it into place,
// so that a failed run leaves no store behind.  Returns 1 on success.
int write_store(const char* store, const std::vector<StoreEntry>& entries) {
    std::string temp = std::string(store) + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "Can't open: %s\n", temp.c_str());
        return 0;
    }
    put_be32(out, static_cast<uint32_t>(entries.size()));
    for (const StoreEntry& e : entries) put_be32(out, e.rule_number);
    for (const StoreEntry& e : entries) std::fwrite(e.text, 1, text_slot, out);
    int failed = std::ferror(out);
    failed |= std::fclose(out);
    if (failed || std::rename(temp.c_str(), store) != 0) {
        std::fprintf(stderr, "Can't write: %s\n", store);
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool pad = argc == 4 && std::strcmp(argv[1], "--pad") == 0;
    if (argc != 3 && !pad) {
        std::fprintf(stderr, "Usage: %s [--pad] SOURCE STORE\n", argc > 0 ? argv[0] : "make_error_store");
        return 1;
    }
    const char* source = argv[argc - 2];
    const char* store = argv[argc - 1];
    std::vector<StoreEntry> entries;
    if (!read_source(source, entries)) {
        std::fprintf(stderr, "%s not written\n", store);
        return 1;
    }
    if (pad)
        for (StoreEntry& e : entries)
            for (char& c : e.text)
                if (c == '\0') c = ' ';
    if (!write_store(store, entries)) return 1;
    return 0;
}
