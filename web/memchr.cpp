// memchr for the WebAssembly build.  The C library of that platform looks at
// four bytes a step; the engine searches every line with memchr (its line
// feed, a double quote, a NUL), so the page's programs take this one, which
// looks at sixteen.  Linked into the programs' own objects, it stands in for
// the library's.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

namespace {

// The bytes of the 16-byte block at p that equal the byte in `wanted`, as a
// bit mask (bit i for p[i]).
inline uint32_t matches(const unsigned char* p, v128_t wanted) {
    return static_cast<uint32_t>(wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(p), wanted)));
}

}  // namespace

// The search reads whole aligned 16-byte blocks, also the bytes of the first
// and last block outside [src, src + n).  An aligned block that holds one byte
// of the range lies inside the module's memory, whose size is a multiple of
// 64 KiB, so the reads never trap; the bytes outside are masked off.
extern "C" void* memchr(const void* src, int c, size_t n) {
    if (n == 0) return nullptr;
    const auto* s = static_cast<const unsigned char*>(src);
    const v128_t wanted = wasm_i8x16_splat(static_cast<int8_t>(c));
    const uintptr_t start = reinterpret_cast<uintptr_t>(s);
    const auto* block = reinterpret_cast<const unsigned char*>(start & ~uintptr_t{15});
    const size_t skip = start & 15;  // bytes of the first block before s
    const size_t covered = 16 - skip; // bytes of the range in the first block
    uint32_t mask = matches(block, wanted) >> skip;
    if (n <= covered) {
        mask &= (uint32_t{1} << n) - 1;  // n < 32 here
        return mask ? const_cast<unsigned char*>(s + __builtin_ctz(mask)) : nullptr;
    }
    if (mask) return const_cast<unsigned char*>(s + __builtin_ctz(mask));
    size_t left = n - covered;
    for (block += 16; left >= 16; block += 16, left -= 16) {
        mask = matches(block, wanted);
        if (mask) return const_cast<unsigned char*>(block + __builtin_ctz(mask));
    }
    if (left == 0) return nullptr;
    mask = matches(block, wanted) & ((uint32_t{1} << left) - 1);
    return mask ? const_cast<unsigned char*>(block + __builtin_ctz(mask)) : nullptr;
}
