// The string pool the code lists' texts are copied into, and TextSet, the hash
// index of pool texts behind the value lists and code tables.
//
// Texts of 1 to 8 bytes without NUL (nearly every code) are kept packed into
// one word in a table of their own, so that a look-up needs no pool access and
// stays inline; longer texts go to the general table in text_set.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/thread_local.h"

struct TextSet {
    struct Slot {
        uint32_t hash;
        uint32_t entry;  // pool reference + 1; 0: the slot is free
    };
    Slot* slots = nullptr;  // texts longer than 8 bytes (or holding a NUL)
    uint32_t mask = 0;  // slot count - 1 (a power of two)
    uint32_t used = 0;
    // Texts of 1 to 8 bytes without NUL are the text's bytes packed into one
    // word (no pool look-up needed); 0 marks a free slot.
    uint64_t* short_slots = nullptr;
    uint32_t short_mask = 0;
    uint32_t short_used = 0;
    bool has_empty = false;  // the empty text is in the set
    // Texts of 1 or 2 bytes (their packed word is below 65536) also as one
    // bit each, 65536 bits; null while the set holds no such text.
    uint64_t* pair_bits = nullptr;
};

namespace text_set_detail {

// Packs a text of at most 8 bytes without NUL into a word; 0 when the text
// is not such a text (longer, or holding a NUL) or is empty.
inline uint64_t pack_short(std::string_view text) {
    if (text.size() > 8) return 0;
    uint64_t w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) return 0;
        w |= uint64_t{c} << (8 * i);
    }
    return w;
}

inline bool is_short(std::string_view text) {
    return text.empty() || pack_short(text) != 0;
}

inline uint32_t short_hash(uint64_t w) {
    return static_cast<uint32_t>((w * 0x9E3779B97F4A7C15ull) >> 32);
}

// 1 when the packed word of a short text (not 0) is in the set.
inline int short_contains_word(const TextSet& set, uint64_t w) {
    if (w < 65536) return set.pair_bits != nullptr ? static_cast<int>((set.pair_bits[w >> 6] >> (w & 63)) & 1) : 0;
    if (set.short_slots == nullptr) return 0;
    for (uint32_t i = short_hash(w) & set.short_mask;; i = (i + 1) & set.short_mask) {
        uint64_t s = set.short_slots[i];
        if (s == w) return 1;
        if (s == 0) return 0;
    }
}

}  // namespace text_set_detail

// The string pool ---------------------------------------------------------

// A copy of the text in the string pool (given back at the end of the run).
const char* pool_store(std::string_view text);
// The same, with the line "stralloc: " and the copy handed to `print` at
// level 9 (the caller's diagnostic print, shown under -d9).
using DiagnosticPrint = void (*)(std::string_view text, unsigned level);
const char* stralloc(std::string_view text, DiagnosticPrint print);

// The free bytes of the pool block that texts are copied to now.
struct PoolSpace {
    char* next = nullptr;
    char* limit = nullptr;
};
extern constinit VARN_THREAD_LOCAL PoolSpace pool_space;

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

// Gives back every text of the pool (the end of a run).
void release_pool();

// The pool of the thread that loaded the lists, read by the other threads
// of the run: a worker borrows the lender's table of blocks, so that the
// index of a list finds its texts, and gives it back without freeing any.
struct PoolLoan {
    const void* blocks;
    uint32_t count;
};
PoolLoan lend_pool();
void borrow_pool(PoolLoan loan);
void give_back_pool();

// The hash index ------------------------------------------------------------

// A hash index over pool texts: O(1) membership whatever the number of texts.
TextSet* text_set_new();
// Adds the text (a pooled copy that outlives the set) unless it is present.
// When memory runs out the failure is noted ("Failed reallocating") and the
// answer is 0.
int text_set_add(TextSet* set, const char* pooled_text, uint32_t length);
// As text_set_add, but notes nothing when memory runs out (the set is then
// unchanged): 0 then, 1 otherwise.
int text_set_insert(TextSet* set, const char* pooled_text, uint32_t length);
// Adds many pooled texts at once (as text_set_insert each, but faster for
// big sets).  0 when memory ran out.
int text_set_insert_all(TextSet* set, const char* const* texts, uint32_t count);
void text_set_free(TextSet* set);

// Asks the system to back the whole 2 MiB pages within [p, p + bytes) with
// huge pages (fewer page faults for the big start-up tables); a hint only.
void ask_for_huge_pages(void* p, size_t bytes);

// Looks up a text that is not short (text_set.cpp).
int text_set_contains_long(const TextSet* set, std::string_view text);

inline int text_set_contains(const TextSet* set, std::string_view text) {
    if (set == nullptr) return 0;
    if (text.empty()) return set->has_empty;
    // A text of 1 to 8 bytes without NUL packs into a word; any other goes
    // to the general table.
    const uint64_t w = text_set_detail::pack_short(text);
    if (w != 0) return text_set_detail::short_contains_word(*set, w);
    return text_set_contains_long(set, text);
}
