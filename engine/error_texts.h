// Error texts: the error text store (short texts by rule number, in a
// big-endian binary file) and the rule text file (long messages).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "settings.h"

// Reads the next four bytes of the file as an unsigned number, most
// significant byte first.  *ok becomes 0 when the file ended early.
uint32_t read_be32(FILE* file, int* ok);

// Reads the count and index of the store (and holds the texts in memory).
// Ends the run with "Can't read: %s" and IERR_FINPUT when the store is shorter
// than its count says, and with IERR_MEMORY when memory runs out.
void load_error_texts(FILE* store, const std::string& name);

// Opens the record's store and loads it (called by the list loader).
void open_error_text_store();
// Releases the index and closes the store (end of run).
void release_error_texts();

// The error text of a rule number: empty unless error texts are enabled;
// "Data too long for field." for 65535; the stored text; or the not-found text.
const char* error_text(uint32_t rule_number);
// The same text as error_text, as a view: into the loaded store when the
// text is found there, else into a buffer of its own that the next call
// overwrites.  Texts off (the common case) need no call.
std::string_view error_text_lookup(uint32_t rule_number);  // texts enabled
inline std::string_view error_text_view(uint32_t rule_number) {
    if (!settings.error_texts) return {};
    return error_text_lookup(rule_number);
}

// Opens the rule text file (database mode).  0 when it cannot be opened.
int open_rule_text_file(const std::string& name);
void close_rule_text_file();
// The long message of a rule from the rule text file, or the not-found text.
const char* long_error_message(uint32_t rule_number);
