// The string pool (stralloc) and TextSet, the hash index of texts that the
// value lists and code tables are searched through.
//
// Pool texts are copied NUL-terminated into blocks of 2 MiB that the run gives
// back at its end; a text too long for a block gets a block of its own.  The free part
// of the block being filled is pool_space, so that the loader can copy short
// codes inline (pool_store_padded).  Every pooled text has a 32-bit
// reference: block number * 2^21 + offset in the block.  A TextSet slot holds
// a 32-bit hash and such a reference (8 bytes), so that 1.8 million long texts
// need about 32 MiB of slots at a load factor <= 0.5.
#include "lists/text_set.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/thread_local.h"
#include "reports/output.h"
#include "run/fatal.h"
#include "run/settings.h"

using text_set_detail::is_short;
using text_set_detail::pack_short;
using text_set_detail::short_hash;

void ask_for_huge_pages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only whole huge pages within the range can be given.
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHugePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

constinit VARN_THREAD_LOCAL PoolSpace pool_space;

namespace {

constexpr uint32_t kOffsetBits = 21;
constexpr size_t kPoolBlockSize = size_t{1} << kOffsetBits;
constexpr uint32_t kOffsetMask = (uint32_t{1} << kOffsetBits) - 1;
// Block numbers 0 to 4094, so that no reference has all bits set.
constexpr uint32_t kMaxPoolBlocks = (uint32_t{1} << (32 - kOffsetBits)) - 1;
constexpr uint32_t kNoRef = 0xFFFFFFFFu;
constexpr uint32_t kFirstSlotCount = 16;

struct PoolBlock {
    char* base;
    size_t size;
};

VARN_THREAD_LOCAL PoolBlock pool_blocks[kMaxPoolBlocks];
VARN_THREAD_LOCAL uint32_t pool_block_count = 0;
VARN_THREAD_LOCAL int32_t current_block = -1;  // block that short texts go to (pool_space); -1: none yet
// The last text stored, so that text_set_add of a fresh copy finds its
// reference at once.
VARN_THREAD_LOCAL const char* last_text = nullptr;
VARN_THREAD_LOCAL uint32_t last_ref = 0;

// What a copy that the pool has no memory for stands in for: the empty
// text, under no reference (the run ends once the failure is seen).
char no_copy[1] = "";

int pool_failed() { return fail(kPoolMemory, format_text("%u", settings.allocation_step)); }

// Takes a new block of `size` bytes into the block table; its number, or
// -1 when there is no memory for it (the failure noted).  Whole blocks are
// aligned for huge pages (see ask_for_huge_pages).
int32_t new_pool_block(size_t size) {
    if (pool_block_count == kMaxPoolBlocks) return pool_failed() - 1;
    char* base = static_cast<char*>(size == kPoolBlockSize ? std::aligned_alloc(kPoolBlockSize, size)
                                                           : std::malloc(size));
    if (base != nullptr && size == kPoolBlockSize) ask_for_huge_pages(base, size);
    if (base == nullptr) return pool_failed() - 1;
    pool_blocks[pool_block_count] = PoolBlock{base, size};
    return static_cast<int32_t>(pool_block_count++);
}

// Copies the text and a NUL into the pool; the copy (its reference in *ref).
// Without memory: no_copy, under kNoRef.
const char* pool_copy(std::string_view text, uint32_t* ref) {
    size_t need = text.size() + 1;
    char* copy;
    if (need > kPoolBlockSize) {
        const int32_t block = new_pool_block(need);
        if (block < 0) {
            *ref = kNoRef;
            return no_copy;
        }
        copy = pool_blocks[block].base;
        *ref = static_cast<uint32_t>(block) << kOffsetBits;
    } else {
        if (static_cast<size_t>(pool_space.limit - pool_space.next) < need) {
            const int32_t block = new_pool_block(kPoolBlockSize);
            if (block < 0) {
                *ref = kNoRef;
                return no_copy;
            }
            current_block = block;
            pool_space.next = pool_blocks[current_block].base;
            pool_space.limit = pool_space.next + kPoolBlockSize;
        }
        copy = pool_space.next;
        const size_t fill = static_cast<size_t>(copy - pool_blocks[current_block].base);
        *ref = (static_cast<uint32_t>(current_block) << kOffsetBits) | static_cast<uint32_t>(fill);
        pool_space.next += need;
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
// Texts are mostly indexed in the order they were stored, so the block of the
// last answer is tried before the others.
uint32_t pool_reference(const char* text) {
    static VARN_THREAD_LOCAL uint32_t hint = 0;
    if (text == last_text) return last_ref;
    uintptr_t p = reinterpret_cast<uintptr_t>(text);
    auto in_block = [p](uint32_t i) {
        uintptr_t base = reinterpret_cast<uintptr_t>(pool_blocks[i].base);
        return p >= base && p < base + pool_blocks[i].size;
    };
    if (hint >= pool_block_count || !in_block(hint)) {
        uint32_t i = pool_block_count;
        while (i-- > 0 && !in_block(i)) {
        }
        if (i == UINT32_MAX) return kNoRef;
        hint = i;
    }
    uintptr_t base = reinterpret_cast<uintptr_t>(pool_blocks[hint].base);
    return (hint << kOffsetBits) | static_cast<uint32_t>(p - base);
}

// Hash of a text.  Texts of up to 8 bytes (most codes) are read as one word,
// built from two overlapping loads so that no byte outside the text is read.
uint32_t text_hash(std::string_view text) {
    constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull;
    constexpr uint64_t k2 = 0xBF58476D1CE4E5B9ull;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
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
    if (n >= 4) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        word = (uint64_t{hi} << 32) | lo;
    } else if (n > 0) {
        word = (uint64_t{p[0]} << 16) | (uint64_t{p[n >> 1]} << 8) | p[n - 1];
    }
    h = (h ^ word ^ (uint64_t{static_cast<uint32_t>(n)} << 59)) * k1;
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

// The slots are cleared at once rather than left to calloc: the pages are
// then in place before the inserts (a prefetch does not bring in a page).
TextSet::Slot* new_slots(uint32_t count) {
    auto* slots = static_cast<TextSet::Slot*>(std::malloc(sizeof(TextSet::Slot) * count));
    if (slots != nullptr) std::memset(slots, 0, sizeof(TextSet::Slot) * count);
    return slots;
}

// Rehashes the set into `count` slots (a power of two, larger than now).
// 0 when memory ran out (the set is unchanged).
int resize(TextSet& set, uint64_t count) {
    if (count > (uint64_t{1} << 31)) return 0;
    TextSet::Slot* slots = new_slots(static_cast<uint32_t>(count));
    if (slots == nullptr) return 0;
    uint32_t mask = static_cast<uint32_t>(count - 1);
    for (uint32_t i = 0; i <= set.mask; ++i) {
        const TextSet::Slot& s = set.slots[i];
        if (s.entry == 0) continue;
        uint32_t j = s.hash & mask;
        while (slots[j].entry != 0) j = (j + 1) & mask;
        slots[j] = s;
    }
    std::free(set.slots);
    set.slots = slots;
    set.mask = mask;
    return 1;
}

// Makes room for `extra` more texts at a load factor of at most one half.
int reserve(TextSet& set, uint32_t extra) {
    uint64_t need = (uint64_t{set.used} + extra) * 2;
    uint64_t count = uint64_t{set.mask} + 1;
    if (need <= count) return 1;
    while (count < need) count *= 2;
    return resize(set, count);
}

// Looks the text up: 1 when present; otherwise 0, and *slot is the free slot
// where it belongs.
int find(const TextSet& set, uint32_t hash, std::string_view text, uint32_t* slot) {
    uint32_t i = hash & set.mask;
    for (; set.slots[i].entry != 0; i = (i + 1) & set.mask) {
        const TextSet::Slot& s = set.slots[i];
        if (s.hash == hash && slot_matches(s.entry - 1, text)) return 1;
    }
    *slot = i;
    return 0;
}

// The packed short-text table of a big set (1.8 million postcodes need 32
// MiB) is aligned for huge pages: a few dozen page faults in place of
// thousands.  Small tables come from calloc.
constexpr size_t kHugePage = size_t{2} << 20;

uint64_t* new_short_slots(uint64_t count) {
    const size_t bytes = count * sizeof(uint64_t);
    if (bytes < kHugePage) return static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t)));
    void* p = std::aligned_alloc(kHugePage, bytes);
    if (p == nullptr) return nullptr;
    ask_for_huge_pages(p, bytes);
    std::memset(p, 0, bytes);
    return static_cast<uint64_t*>(p);
}

// Makes room for `extra` more short texts at a load factor of at most one
// half; 0 when memory ran out.
int short_reserve(TextSet& set, uint32_t extra) {
    uint64_t count = set.short_slots == nullptr ? 0 : uint64_t{set.short_mask} + 1;
    uint64_t need = (uint64_t{set.short_used} + extra) * 2;
    if (set.short_slots != nullptr && need <= count) return 1;
    {
        uint64_t grown = kFirstSlotCount;
        while (grown < need) grown *= 2;
        if (grown > (uint64_t{1} << 31)) return 0;
        uint64_t* slots = new_short_slots(grown);
        if (slots == nullptr) return 0;
        uint32_t mask = static_cast<uint32_t>(grown - 1);
        if (set.short_slots != nullptr) {
            for (uint64_t k = 0; k < count; ++k) {
                uint64_t v = set.short_slots[k];
                if (v == 0) continue;
                uint32_t j = short_hash(v) & mask;
                while (slots[j] != 0) j = (j + 1) & mask;
                slots[j] = v;
            }
            std::free(set.short_slots);
        }
        set.short_slots = slots;
        set.short_mask = mask;
    }
    return 1;
}

// Sets the bit of a text of 1 or 2 bytes (packed word w); 0 when memory ran
// out.
int note_pair(TextSet& set, uint64_t w) {
    if (w >= 65536) return 1;
    if (set.pair_bits == nullptr) {
        set.pair_bits = static_cast<uint64_t*>(std::calloc(65536 / 64, sizeof(uint64_t)));
        if (set.pair_bits == nullptr) return 0;
    }
    set.pair_bits[w >> 6] |= uint64_t{1} << (w & 63);
    return 1;
}

// Adds a short text; 0 when memory ran out.
int short_insert(TextSet& set, std::string_view text) {
    if (text.empty()) {
        set.has_empty = true;
        return 1;
    }
    if (!short_reserve(set, 1)) return 0;
    const uint64_t w = pack_short(text);
    if (!note_pair(set, w)) return 0;
    for (uint32_t i = short_hash(w) & set.short_mask;; i = (i + 1) & set.short_mask) {
        uint64_t& slot = set.short_slots[i];
        if (slot == w) return 1;
        if (slot == 0) {
            slot = w;
            ++set.short_used;
            return 1;
        }
    }
}

// Fills the free slot with the text (a pool copy of it when it is not a pool text).
void store(TextSet& set, uint32_t slot, uint32_t hash, const char* text, std::string_view key) {
    uint32_t ref = pool_reference(text);
    if (ref == kNoRef) pool_copy(key, &ref);
    if (ref == kNoRef) return;  // no memory for the copy: the run ends
    set.slots[slot] = TextSet::Slot{hash, ref + 1};
    ++set.used;
}

}  // namespace

void release_pool() {
    for (uint32_t b = 0; b < pool_block_count; ++b) std::free(pool_blocks[b].base);
    pool_block_count = 0;
    current_block = -1;
    pool_space = PoolSpace();
    last_text = nullptr;
    last_ref = 0;
}

namespace {
// The blocks of a borrowed table (the lender's; none are this thread's).
VARN_THREAD_LOCAL uint32_t borrowed_blocks = 0;
}  // namespace

PoolLoan lend_pool() { return {pool_blocks, pool_block_count}; }

void borrow_pool(PoolLoan loan) {
    release_pool();
    const auto* blocks = static_cast<const PoolBlock*>(loan.blocks);
    for (uint32_t b = 0; b < loan.count; ++b) pool_blocks[b] = blocks[b];
    pool_block_count = borrowed_blocks = loan.count;
}

void give_back_pool() {
    // (Any block taken after the borrowed ones is this thread's.)
    for (uint32_t b = borrowed_blocks; b < pool_block_count; ++b) std::free(pool_blocks[b].base);
    pool_block_count = borrowed_blocks = 0;
    current_block = -1;
    pool_space = PoolSpace();
    last_text = nullptr;
    last_ref = 0;
}

const char* stralloc(std::string_view text, DiagnosticPrint print) {
    uint32_t ref;
    const char* copy = pool_copy(text, &ref);
    if (settings.diagnostic_level >= 9) {
        std::string message = "stralloc: ";
        message += copy;
        print(message, 9);
    }
    return copy;
}

const char* pool_store(std::string_view text) {
    uint32_t ref;
    return pool_copy(text, &ref);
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
    set->short_slots = nullptr;
    set->short_mask = 0;
    set->short_used = 0;
    set->has_empty = false;
    set->pair_bits = nullptr;
    return set;
}

void text_set_free(TextSet* set) {
    if (set == nullptr) return;
    std::free(set->slots);
    std::free(set->short_slots);
    std::free(set->pair_bits);
    std::free(set);
}

int text_set_insert(TextSet* set, const char* text, uint32_t length) {
    std::string_view key(text, length);
    if (is_short(key)) return short_insert(*set, key);
    uint32_t hash = text_hash(key);
    uint32_t slot;
    if (find(*set, hash, key, &slot)) return 1;
    if (!reserve(*set, 1)) return 0;
    find(*set, hash, key, &slot);  // the slots may have moved
    store(*set, slot, hash, text, key);
    return 1;
}

int text_set_insert_all(TextSet* set, const char* const* texts, uint32_t count) {
    // Room for all of them as short texts at once (no rehashing on the way);
    // the slot of a text is fetched into the cache a few texts ahead of its
    // insertion, as nearly every first probe of a big set misses the cache.
    if (!short_reserve(*set, count)) return 0;
    constexpr uint32_t kAhead = 16;
    uint64_t words[kAhead];
    auto look_ahead = [&](uint32_t k) {
        // The packed text, or 0 for an empty or long one (inserted singly).
        const char* t = texts[k];
        uint64_t w = 0;
        size_t n = 0;
        while (n < 9 && t[n] != '\0') ++n;
        if (n >= 1 && n <= 8) w = pack_short(std::string_view(t, n));
        words[k % kAhead] = w;
#if defined(__GNUC__)
        if (w != 0) __builtin_prefetch(&set->short_slots[short_hash(w) & set->short_mask], 1);
#endif
    };
    for (uint32_t k = 0; k < count && k < kAhead; ++k) look_ahead(k);
    for (uint32_t k = 0; k < count; ++k) {
        const uint64_t w = words[k % kAhead];
        if (k + kAhead < count) look_ahead(k + kAhead);
        if (w == 0) {
            if (!text_set_insert(set, texts[k], static_cast<uint32_t>(std::strlen(texts[k])))) return 0;
            continue;
        }
        if (!note_pair(*set, w)) return 0;
        for (uint32_t i = short_hash(w) & set->short_mask;; i = (i + 1) & set->short_mask) {
            uint64_t& slot = set->short_slots[i];
            if (slot == w) break;
            if (slot == 0) {
                slot = w;
                ++set->short_used;
                break;
            }
        }
    }
    return 1;
}

int text_set_add(TextSet* set, const char* pooled_text, uint32_t length) {
    if (text_set_insert(set, pooled_text, length)) return 1;
    return fail(kListMemoryGrowing,
                format_text("%u", static_cast<uint32_t>((uint64_t{set->mask} + 1) * 2 * sizeof(TextSet::Slot))));
}

int text_set_contains_long(const TextSet* set, std::string_view text) {
    uint32_t slot;
    return find(*set, text_hash(text), text, &slot);
}
