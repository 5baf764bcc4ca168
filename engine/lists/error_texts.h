// Error texts: the error text store (short texts by rule number, in a
// big-endian binary file) and the rule text file (long messages).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "run/settings.h"

// Reads the next four bytes of the file as an unsigned number, most
// significant byte first.  *ok becomes 0 when the file ended early.
uint32_t read_be32(FILE* file, int* ok);

// Reads the count and index of the store (and holds the texts in memory).
// Answers 0, with the failure noted, when the store is shorter than its count
// says ("Can't read: %s") or memory runs out.
int load_error_texts(FILE* store, const std::string& name);

// Opens the record's store and loads it (called by the list loader); 0 when
// it cannot be opened or loaded (the failure noted).
int open_error_text_store();
// Releases the index and closes the store (end of run).
void release_error_texts();

// The loaded store as the other threads of the run read it: a worker
// borrows the texts and the index the lender loaded (read-only: the store is
// not read again while the lines are validated) and gives them back without
// freeing them.
struct ErrorTextStore;
const ErrorTextStore* lend_error_texts();
void borrow_error_texts(const ErrorTextStore* lender);
void give_back_error_texts();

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
// 1 while the rule text file is open (database mode).
int rule_text_file_open();
// The long message of a rule from the rule text file, or the not-found text
// (also when the file cannot be read: the failure is then noted).
const char* long_error_message(uint32_t rule_number);
