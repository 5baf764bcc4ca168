// Code lists: the valid entries of each field, the SUBJCODE list and the
// POSTCODE list, read at start from comma-separated lookup files into the
// string pool, with the index (text_set.h) that they are searched through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/thread_local.h"
#include "lists/text_set.h"
#include "run/record_definition.h"

// A list of texts in load order: a field's valid entries, the SUBJCODE list or
// the POSTCODE list.  Filled once at start by the list loader; searched by the
// value checks through `index`, which answers exactly as a first-match linear
// search of `entries` would.
struct ValueList {
    uint32_t count = 0;             // entries loaded
    uint32_t capacity = 0;          // slots, as the allocation step counts them
    const char** entries = nullptr; // the texts, in load order (string pool)
    uint32_t slots = 0;             // room in `entries` (0: no array yet)
    TextSet* index = nullptr;       // membership index over `entries`
    uint64_t chars[4] = {0, 0, 0, 0};  // bit c set: byte c occurs in some entry
};

// The lists a run loads at start.
struct CodeLists {
    ValueList valid_entries[kMaxFields];  // each field's, by 0-based field index
    ValueList subjcode;
    ValueList postcode;
};
extern constinit VARN_THREAD_LOCAL CodeLists code_lists;

// The valid-entries list of the field with that 0-based index.
inline ValueList& valid_entries_of(int field) { return code_lists.valid_entries[field]; }

// Whether the list loader cuts plain lookup lines where they lie in the
// reader's block (the default), or every line from a copy of the piece a line
// read gives; both give the same lists (tests compare them).
extern constinit VARN_THREAD_LOCAL bool lookup_lines_in_place;

// The name the loader opens postcode.csv or subjcode.csv by: the bare name
// when a file of that name opens for reading in the working folder, else the
// lookup directory (-p) put in front of it as a plain prefix.  Once
// choose_code_file_paths has run, the names it chose.
std::string code_file_path(const char* name);
// Chooses the names of both code files for the rest of the run; called
// before the run opens any file for writing, so that a file the run makes
// (an -o file named postcode.csv, say) is not then read as a list.
void choose_code_file_paths();
// Forgets the choice (tests).
void forget_code_file_paths();

// Loads, in this order: the error text store (when error texts are enabled),
// postcode.csv, subjcode.csv and the record's valid-entries file.  Answers 1
// when every load succeeded; else 0, with the failure noted (fatal.h).
int list_loader();

// Adds a pool copy of the text as the list's last entry and indexes it.  0
// when memory ran out (the failure noted).
int append_to_list(ValueList& list, std::string_view text);

// 1 when the text equals one entry of the list (exact, whole text).  A list
// without an index yet (a code list) gets it here.
int value_list_contains_unindexed(const ValueList& list, std::string_view text);
inline int value_list_contains(const ValueList& list, std::string_view text) {
    if (list.index != nullptr) return text_set_contains(list.index, text);
    return value_list_contains_unindexed(list, text);
}

// Empties a list (tests): count 0, no entries, no index.
void reset_value_list(ValueList& list);

// Gives back every list of the run (the end of a run; their texts are the
// string pool's, given back with it).
void release_code_lists();

// The lists as the other threads of the run read them: a worker borrows
// the lender's lists (their entries and indexes, read-only), and gives them
// back; only an index it made itself (a code list's, on its first look-up
// in that thread) is freed then.  The texts are the lender's pool's
// (borrow_pool).
void borrow_code_lists(const CodeLists& lender);
void give_back_code_lists(const CodeLists& lender);
