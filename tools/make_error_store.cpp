// make_error_store: turns a readable list of short error texts into the
// binary error text store that the validators read with -x and in database
// mode (71040.bin, 71030.bin).
//
// Source: one rule per line, the rule number and its short text
// (error_text_source.h).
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
// Usage: make_error_store [--pad] SOURCE STORE   (--help: the usage text)
// Exit status 0 on success; 1 with a message naming the source line on any
// fault, and then no store is written (nor left behind half written); 2 for a
// wrong command line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "error_text_source.h"

namespace {

void put_be32(FILE* out, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    std::fwrite(b, 1, 4, out);
}

// Writes the store to a temporary name beside it, then renames it into place,
// so that a failed run leaves no store behind.  Returns 1 on success.
int write_store(const char* store, const std::vector<ErrorTextEntry>& entries) {
    std::string temp = std::string(store) + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "Can't open: %s\n", temp.c_str());
        return 0;
    }
    put_be32(out, static_cast<uint32_t>(entries.size()));
    for (const ErrorTextEntry& e : entries) put_be32(out, e.rule_number);
    for (const ErrorTextEntry& e : entries) std::fwrite(e.text, 1, kErrorTextSlot, out);
    int failed = std::ferror(out);
    failed |= std::fclose(out);
    if (failed || std::rename(temp.c_str(), store) != 0) {
        std::fprintf(stderr, "Can't write: %s\n", store);
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}

const char usage_text[] =
    "Usage: make_error_store [--pad] SOURCE STORE\n"
    "\n"
    "Builds the error text store STORE (NNNNN.bin) from its readable source\n"
    "SOURCE (errors_NNNNN.txt: a rule number and a short text of at most 32\n"
    "characters per line).  --pad fills every text up to 32 characters with\n"
    "blanks.  On any fault in SOURCE nothing is written.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    const bool pad = argc == 4 && std::strcmp(argv[1], "--pad") == 0;
    if (argc != 3 && !pad) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    const char* source = argv[argc - 2];
    const char* store = argv[argc - 1];
    std::vector<ErrorTextEntry> entries;
    if (!read_error_text_source(source, entries)) {
        std::fprintf(stderr, "%s not written\n", store);
        return 1;
    }
    if (pad)
        for (ErrorTextEntry& e : entries)
            for (char& c : e.text)
                if (c == '\0') c = ' ';
    if (!write_store(store, entries)) return 1;
    return 0;
}
