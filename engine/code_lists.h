// Code lists: the valid entries of each field, the SUBJCODE list and the
// POSTCODE list, read at start from comma-separated lookup files, and the
// string pool their texts live in.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "record_definition.h"
#include "text_set.h"

// The two list holders besides the fields' own lists.
extern ValueList subjcode_list;
extern ValueList postcode_list;

// Whether the list loader cuts plain lookup lines where they lie in the
// reader's block (the default), or every line from a copy of the piece a line
// read gives; both give the same lists (tests compare them).
extern bool lookup_lines_in_place;

// Loads, in this order: the error text store (when error texts are enabled),
// postcode.csv, subjcode.csv and the record's valid-entries file.  Returns only
// when every load succeeded; a failure ends the run.
void list_loader();

// A copy of the text in the string pool (never freed).
const char* stralloc(std::string_view text);
// The same copy without stralloc's diagnostic line.
const char* pool_store(std::string_view text);

// The free bytes of the pool block that texts are copied to now.
struct PoolSpace {
    char* next = nullptr;
    char* limit = nullptr;
};
extern PoolSpace pool_space;

// As pool_store, for a text followed by at least 16 readable bytes.  A text
// shorter than 16 bytes is moved as 16 bytes at once when they fit: the bytes
// after its NUL are free pool bytes that the next copy overwrites.
inline const char* pool_store_padded(std::string_view text) {
    const size_t n = text.size();
    if (n < 16 && pool_space.limit - pool_space.next >= 16) {
        char* copy = pool_space.next;
        std::memcpy(copy, text.data(), 16);
        copy[n] = '\0';
        pool_space.next += n + 1;
        return copy;
    }
    return pool_store(text);
}

// Adds a pool copy of the text as the list's last entry and indexes it.
void append_to_list(ValueList& list, std::string_view text);

// 1 when the text equals one entry of the list (exact, whole text).  A list
// without an index yet (a code list) gets it here.
int value_list_contains_unindexed(const ValueList& list, std::string_view text);
inline int value_list_contains(const ValueList& list, std::string_view text) {
    if (list.index != nullptr) return text_set_contains(list.index, text);
    return value_list_contains_unindexed(list, text);
}

// Hash index over texts: O(1) membership whatever the number of texts.
TextSet* text_set_new();
// Adds the text (a pooled copy that outlives the set) unless it is present.
void text_set_add(TextSet* set, const char* pooled_text, uint32_t length);
// As text_set_add, but answers 0 instead of ending the run when memory runs
// out (the set is then unchanged); 1 otherwise.
int text_set_insert(TextSet* set, const char* pooled_text, uint32_t length);
// Adds many pooled texts at once (as text_set_insert each, but faster for
// big sets).  0 when memory ran out.
int text_set_insert_all(TextSet* set, const char* const* texts, uint32_t count);
void text_set_free(TextSet* set);

// Empties a list (tests): count 0, no entries, no index.
void reset_value_list(ValueList& list);
