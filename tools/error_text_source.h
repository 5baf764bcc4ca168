// The readable source of an error text store (data/errors_NNNNN.txt): one rule
// per line, the rule number, a tab or blank(s), then the short text (at most
// 32 characters, up to the end of the line; trailing blanks and a carriage
// return are dropped).  Lines that are blank or whose first non-blank
// character is '#' are comments.  Read by make_error_store, which builds the
// store from it, and by the record reference, which prints its texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t kErrorTextSlot = 32;

struct ErrorTextEntry {
    uint32_t rule_number;
    unsigned source_line;
    char text[kErrorTextSlot];  // zero-filled beyond the text; no terminator at 32
};

// Reads the whole source into entries, in source order.  Returns 1 on
// success; 0 after a message on standard error that names the file and line
// (a line without a rule number or text, a text longer than 32 characters or
// holding a control character, a rule number given twice).
int read_error_text_source(const char* source, std::vector<ErrorTextEntry>& entries);
