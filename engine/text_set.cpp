// The string pool (stralloc) and TextSet, the hash index of texts that the
// value lists and code tables are searched through.
//
// Pool texts are copied NUL-terminated into blocks of 1 MiB that are never
// freed; a text too long for a block gets a block of its own.  Every pooled
// text has a 32-bit reference: block number * 2^20 + offset in the block.
// A TextSet slot holds a 32-bit hash and such a reference (8 bytes), so that
// 1.8 million postcodes need about 32 MiB of slots at a load factor <= 0.5.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "code_lists.h"
#include "driver.h"
#include "fatal.h"
#include "output.h"
#include "settings.h"

struct TextSet {
    struct Slot {
        uint32_t hash;
        uint32_t ref;  // kNoRef: the slot is free
    };
    Slot* slots = nullptr;
    uint32_t mask = 0;  // slot count - 1 (a power of two)
    uint32_t used = 0;
};

namespace {

constexpr uint32_t kOffsetBits = 20;
constexpr size_t kPoolBlockSize = size_t{1} << kOffsetBits;
constexpr uint32_t kOffsetMask = (uint32_t{1} << kOffsetBits) - 1;
// Block numbers 0 to 4094; all bits set is the free-slot mark.
constexpr uint32_t kMaxPoolBlocks = (uint32_t{1} << (32 - kOffsetBits)) - 1;
constexpr uint32_t kNoRef = 0xFFFFFFFFu;
constexpr uint32_t kFirstSlotCount = 16;

struct PoolBlock {
    char* base;
    size_t size;
};

PoolBlock pool_blocks[kMaxPoolBlocks];
uint32_t pool_block_count = 0;
int32_t current_block = -1;  // block that short texts go to; -1: none yet
size_t current_fill = 0;
// The last text stored, so that text_set_add of a fresh copy finds its
// reference at once.
const char* last_text = nullptr;
uint32_t last_ref = 0;

[[noreturn]] void pool_failed() {
    if (!settings.database_mode)
        out_format(out_stderr, "stralloc Failed allocating %u bytes.\n", settings.allocation_step);
    internal_error(IERR_MEMORY);
}

// Takes a new block of `size` bytes into the block table; its number.
uint32_t new_pool_block(size_t size) {
    if (pool_block_count == kMaxPoolBlocks) pool_failed();
    char* base = static_cast<char*>(std::malloc(size));
    if (base == nullptr) pool_failed();
    pool_blocks[pool_block_count] = PoolBlock{base, size};
    return pool_block_count++;
}

// Copies the text and a NUL into the pool; the copy (its reference in *ref).
const char* pool_copy(std::string_view text, uint32_t* ref) {
    size_t need = text.size() + 1;
    char* copy;
    if (need > kPoolBlockSize) {
        uint32_t block = new_pool_block(need);
        copy = pool_blocks[block].base;
        *ref = block << kOffsetBits;
    } else {
        if (current_block < 0 || current_fill + need > kPoolBlockSize) {
            current_block = static_cast<int32_t>(new_pool_block(kPoolBlockSize));
            current_fill = 0;
        }
        copy = pool_blocks[current_block].base + current_fill;
        *ref = (static_cast<uint32_t>(current_block) << kOffsetBits) | static_cast<uint32_t>(current_fill);
        current_fill += need;
    }
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    last_text = copy;
    last_ref = *ref;
    return copy;
}

const char* pool_text(uint32_t ref) {
    return pool_blocks[ref >> kOffsetBits].base + (ref & kOffsetMask);
}

// The reference of a text in the pool, or kNoRef when it lies elsewhere.
uint32_t pool_reference(const char* text) {
    if (text == last_text) return last_ref;
    uintptr_t p = reinterpret_cast<uintptr_t>(text);
    for (uint32_t i = pool_block_count; i-- > 0;) {
        uintptr_t base = reinterpret_cast<uintptr_t>(pool_blocks[i].base);
        if (p >= base && p < base + pool_blocks[i].size)
            return (i << kOffsetBits) | static_cast<uint32_t>(p - base);
    }
    return kNoRef;
}

// Hash of a text.  Texts of up to 8 bytes (most codes) are read as one word.
uint32_t text_hash(std::string_view text) {
    constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull;
    constexpr uint64_t k2 = 0xBF58476D1CE4E5B9ull;
    const char* p = text.data();
    size_t n = text.size();
    uint64_t h = n * k1;
    while (n > 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * k2;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    uint64_t word = 0;
    if (n > 0) std::memcpy(&word, p, n);
    h = (h ^ word) * k1;
    h ^= h >> 29;
    h *= k2;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

// 1 when the pooled text at `ref` is exactly `text`.
// (Byte by byte: the stored text may be shorter than the key.)
int slot_matches(uint32_t ref, std::string_view text) {
    const char* stored = pool_text(ref);
    for (size_t i = 0; i < text.size(); ++i)
        if (stored[i] == '\0' || stored[i] != text[i]) return 0;
    return stored[text.size()] == '\0';
}

TextSet::Slot* new_slots(uint32_t count) {
    auto* slots = static_cast<TextSet::Slot*>(std::malloc(sizeof(TextSet::Slot) * count));
    if (slots != nullptr) std::memset(slots, 0xFF, sizeof(TextSet::Slot) * count);
    return slots;
}

// Doubles the slot count.  0 when memory ran out (the set is unchanged).
int grow(TextSet& set) {
    uint32_t old_count = set.mask + 1;
    if (old_count > 0x7FFFFFFFu) return 0;
    uint32_t count = old_count * 2;
    TextSet::Slot* slots = new_slots(count);
    if (slots == nullptr) return 0;
    uint32_t mask = count - 1;
    for (uint32_t i = 0; i < old_count; ++i) {
        const TextSet::Slot& s = set.slots[i];
        if (s.ref == kNoRef) continue;
        uint32_t j = s.hash & mask;
        while (slots[j].ref != kNoRef) j = (j + 1) & mask;
        slots[j] = s;
    }
    std::free(set.slots);
    set.slots = slots;
    set.mask = mask;
    return 1;
}

}  // namespace

const char* stralloc(std::string_view text) {
    uint32_t ref;
    const char* copy = pool_copy(text, &ref);
    if (settings.diagnostic_level >= 9) {
        std::string message = "stralloc: ";
        message += copy;
        diagnostic_print(message, 9);
    }
    return copy;
}

TextSet* text_set_new() {
    auto* set = static_cast<TextSet*>(std::malloc(sizeof(TextSet)));
    if (set == nullptr) return nullptr;
    set->slots = new_slots(kFirstSlotCount);
    if (set->slots == nullptr) {
        std::free(set);
        return nullptr;
    }
    set->mask = kFirstSlotCount - 1;
    set->used = 0;
    return set;
}

void text_set_free(TextSet* set) {
    if (set == nullptr) return;
    std::free(set->slots);
    std::free(set);
}

int text_set_insert(TextSet* set, const char* text, uint32_t length) {
    std::string_view key(text, length);
    uint32_t hash = text_hash(key);
    uint32_t i = hash & set->mask;
    for (;; i = (i + 1) & set->mask) {
        const TextSet::Slot& s = set->slots[i];
        if (s.ref == kNoRef) break;
        if (s.hash == hash && slot_matches(s.ref, key)) return 1;
    }
    // Keep the load factor at or below one half.
    if (uint64_t{set->used + 1} * 2 > uint64_t{set->mask} + 1) {
        if (!grow(*set)) return 0;
        i = hash & set->mask;
        while (set->slots[i].ref != kNoRef) i = (i + 1) & set->mask;
    }
    uint32_t ref = pool_reference(text);
    if (ref == kNoRef) pool_copy(key, &ref);  // not a pool text: index a copy
    set->slots[i] = TextSet::Slot{hash, ref};
    ++set->used;
    return 1;
}

void text_set_add(TextSet* set, const char* pooled_text, uint32_t length) {
    if (text_set_insert(set, pooled_text, length)) return;
    if (!settings.database_mode)
        out_format(out_stderr, "Failed reallocating %u bytes.\n",
                   static_cast<uint32_t>(uint64_t{set->mask + 1} * 2 * sizeof(TextSet::Slot)));
    internal_error(IERR_MEMORY);
}

int text_set_contains(const TextSet* set, std::string_view text) {
    if (set == nullptr) return 0;
    uint32_t hash = text_hash(text);
    for (uint32_t i = hash & set->mask;; i = (i + 1) & set->mask) {
        const TextSet::Slot& s = set->slots[i];
        if (s.ref == kNoRef) return 0;
        if (s.hash == hash && slot_matches(s.ref, text)) return 1;
    }
}
