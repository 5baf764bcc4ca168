// Word-at-a-time tests on short texts: up to eight characters read as one
// little-endian word (character 1 in the lowest byte).  A field's view may be
// read eight bytes past any of its characters, as the line buffer or its zero
// tail lies behind, so the checks read fields this way.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "texts are read as little-endian words");

// The first eight bytes at p as a word.
inline uint64_t word_at(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The bytes of a word that a text of n characters (0 to 8) fills.
inline constexpr uint64_t kPackMask[9] = {0,
                                          0xFFull,
                                          0xFFFFull,
                                          0xFFFFFFull,
                                          0xFFFFFFFFull,
                                          0xFFFFFFFFFFull,
                                          0xFFFFFFFFFFFFull,
                                          0xFFFFFFFFFFFFFFull,
                                          ~uint64_t{0}};

// The first n (0 to 8) bytes at p as a word, the bytes beyond them read as
// `fill` (each byte of fill is the byte put there).
inline uint64_t padded_word(const char* p, size_t n, uint64_t fill) {
    return (word_at(p) & kPackMask[n]) | (fill & ~kPackMask[n]);
}

// 32 bytes 0xFF, then 32 bytes 0: the word at kByteWindow + 32 - n masks the
// first n bytes of a word, for any n from -24 to 32 (none for n of 0 or less,
// all eight for 8 or more), so that the k-th word of a text of n characters
// takes its mask at kByteWindow + 32 - n + 8 * k without a branch.
inline constexpr char kByteWindow[64] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The byte c in every byte of a word.
constexpr uint64_t repeated_byte(char c) { return 0x0101010101010101ull * static_cast<unsigned char>(c); }

// The bytes of `w` where `mask` has them, the bytes of `fill` elsewhere.
constexpr uint64_t blend_bytes(uint64_t w, uint64_t mask, uint64_t fill) { return fill ^ ((w ^ fill) & mask); }

// Every byte of a word is a digit: a byte is 0x30 to 0x39 exactly when its
// high half is 3 and adding 6 leaves the high half 3.  A carry out of a byte
// happens only when that byte already fails, so the word answers as the
// bytes would.
constexpr bool is_eight_digits(uint64_t w) {
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    return ((w & kHigh) | (((w + 0x0606060606060606ull) & kHigh) >> 4)) == 0x3333333333333333ull;
}

// The eight digits of such a word as four two-digit numbers, characters 1-2
// in the lowest 16 bits up to characters 7-8 in the highest: each 16-bit lane
// is 10 * its first digit + its second, and no lane carries into the next.
constexpr uint64_t digit_pairs(uint64_t w) {
    w &= 0x0F0F0F0F0F0F0F0Full;
    return ((w * 10) + (w >> 8)) & 0x00FF00FF00FF00FFull;
}

// The number the eight digits of such a word spell (below 10^8).
constexpr uint32_t eight_digit_number(uint64_t w) {
    const uint64_t pairs = digit_pairs(w);
    const uint64_t fours = (pairs * 100 + (pairs >> 16)) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>((fours & 0xFFFF) * 10000 + (fours >> 32));
}

// Every byte of the word from 32 to 127: a byte lies there exactly when
// neither it nor it less 0x20 has the top bit set.  While every byte is 0x20
// or more nothing borrows; the lowest byte below 0x20 gets no borrow from
// beneath and wraps to 0xE0 or more, so a word passes exactly when all its
// bytes would.
constexpr bool is_printable_word(uint64_t w) {
    return (((w - 0x2020202020202020ull) | w) & 0x8080808080808080ull) == 0;
}

// The bytes of the word that equal c, as the high bit of each such byte
// (exact: no false marks above a match).
constexpr uint64_t bytes_equal(uint64_t w, char c) {
    constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
    const uint64_t x = w ^ repeated_byte(c);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}
