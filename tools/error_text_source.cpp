// Reading the readable source of an error text store (error_text_source.h).
#include "error_text_source.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Line ends don't count as blanks here; trim_end takes them off separately.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Shortens the view without copying, so the result is valid only as long as the caller's line.
std::string_view trim_end(std::string_view s) {
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Parses one source line into entry.  Returns 1 for an entry, 0 for a comment
// or blank line, -1 after printing a message.
int parse_line(std::string_view line, const char* source, unsigned line_number, ErrorTextEntry& entry) {
    // Trimming first lets p == line.size() stand for "nothing but blanks left": "29011" followed
    // by blanks fails as a number without a text.
    line = trim_end(line);
    std::size_t p = 0;
    while (p < line.size() && is_blank(line[p])) ++p;
    if (p == line.size() || line[p] == '#') return 0;

    uint64_t number = 0;
    std::size_t digits = 0;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9') {
        number = number * 10 + static_cast<unsigned>(line[p] - '0');
        ++p;
        // Leading zeros count as digits. The limit of ten keeps number far below the 64-bit range,
        // so it can't wrap before the comparison: 4294967295 is accepted, 4294967296 is not.
        if (++digits > 10 || number > 0xFFFFFFFFu) {
            std::fprintf(stderr, "%s:%u: rule number out of range\n", source, line_number);
            return -1;
        }
    }
    if (digits == 0) {
        std::fprintf(stderr, "%s:%u: line does not begin with a rule number\n", source, line_number);
        return -1;
    }
    // Refuses a number that runs into other characters, such as "29011abc".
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
    if (text.size() > kErrorTextSlot) {
        std::fprintf(stderr, "%s:%u: text longer than 32 characters (%zu)\n", source, line_number,
                     text.size());
        return -1;
    }
    for (char c : text) {
        // The cast keeps bytes from 128 up from turning negative where char is signed. They are
        // refused, and so is a tab inside the text.
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 127) {
            std::fprintf(stderr, "%s:%u: text holds a control character\n", source, line_number);
            return -1;
        }
    }
    entry.rule_number = static_cast<uint32_t>(number);
    entry.source_line = line_number;
    // The caller passes an uninitialised entry, so the whole slot is cleared before a shorter text
    // is copied in.
    std::memset(entry.text, 0, sizeof entry.text);
    std::memcpy(entry.text, text.data(), text.size());
    return 1;
}

}  // namespace

// Appends to entries without clearing it and stops at the first fault, leaving the entries read
// before it in place.
int read_error_text_source(const char* source, std::vector<ErrorTextEntry>& entries) {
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
        // Joins pieces until the newline or the end of the file, so a long line is counted once
        // and a last line without a newline is still parsed.
        while (!line.empty() && line.back() != '\n' && std::fgets(buffer, sizeof buffer, in))
            line.append(buffer);  // a line longer than the buffer
        ++line_number;
        ErrorTextEntry entry;
        int r = parse_line(line, source, line_number, entry);
        if (r < 0) {
            ok = 0;
        } else if (r > 0) {
            // Compares with every entry kept so far; the stored source_line lets the message point
            // to the first use.
            for (const ErrorTextEntry& e : entries) {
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
    // fgets returns null both at the end of the file and on a read error; ferror tells them apart.
    if (ok && std::ferror(in)) {
        std::fprintf(stderr, "Can't read: %s\n", source);
        ok = 0;
    }
    std::fclose(in);
    return ok;
}
