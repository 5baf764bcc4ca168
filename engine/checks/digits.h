// Decimal digits of unsigned numbers, written straight into a buffer: the
// one digit writer of the engine, for the zero-padded columns of the report
// lines, the canonical date text and the formatter's numbers.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

// "00" to "99" one after the other.
inline constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 10 to the power n, for n from 0 to 19.
inline constexpr uint64_t kPowersOfTen[20] = {1ull,
                                              10ull,
                                              100ull,
                                              1000ull,
                                              10000ull,
                                              100000ull,
                                              1000000ull,
                                              10000000ull,
                                              100000000ull,
                                              1000000000ull,
                                              10000000000ull,
                                              100000000000ull,
                                              1000000000000ull,
                                              10000000000000ull,
                                              100000000000000ull,
                                              1000000000000000ull,
                                              10000000000000000ull,
                                              100000000000000000ull,
                                              1000000000000000000ull,
                                              10000000000000000000ull};

// The number of decimal digits of v (1 for 0).
constexpr int decimal_length(uint64_t v) {
    int n = 1;
    while (n < 20 && v >= kPowersOfTen[n]) ++n;
    return n;
}

// The `width` decimal digits (at most 9) of a number below 10^width, leading
// zeros included, at p: two at a time, in 32-bit arithmetic.
[[gnu::always_inline]] inline void put_digits_32(char* p, uint32_t v, int width) {
    char* q = p + width;
#pragma GCC unroll 4
    for (int left = width; left >= 2; left -= 2) {
        q -= 2;
        std::memcpy(q, kTwoDigits + 2 * (v % 100), 2);
        v /= 100;
    }
    if (width % 2 == 1) *--q = static_cast<char>('0' + v);
}

// The last `width` decimal digits of v, leading zeros included, at p;
// returns the end.  For a number below 10^width that is printf's
// "%0<width>u".
inline char* put_digits(char* p, uint64_t v, int width) {
    if (width <= 0) return p;
    int left = width;
    for (; left > 9; left -= 8) {  // eight digits at a time from the end
        put_digits_32(p + left - 8, static_cast<uint32_t>(v % 100000000), 8);
        v /= 100000000;
    }
    put_digits_32(p, static_cast<uint32_t>(v % kPowersOfTen[left]), left);
    return p + width;
}

// put_zero_padded for a number of more digits than the width: all of them.
[[gnu::noinline]] inline char* put_all_digits(char* p, uint64_t v, int width) {
    const int n = decimal_length(v);
    return put_digits(p, v, n > width ? n : width);
}

// printf's "%0<width>u" of any v: its digits, zero-padded to at least
// `width` (a wider number keeps all its digits); returns the end.
[[gnu::always_inline]] inline char* put_zero_padded(char* p, uint64_t v, int width) {
    if (width >= 1 && width <= 9 && v < kPowersOfTen[width]) {
        put_digits_32(p, static_cast<uint32_t>(v), width);
        return p + width;
    }
    if (width >= 10 && width <= 19 && v < kPowersOfTen[width]) return put_digits(p, v, width);
    return put_all_digits(p, v, width);
}

// The digits of put_zero_padded(v, width), kept for the next time the same
// number is shown in the same width (at most 20): for the numbers that
// repeat on line after line (the batch number) or on the lines of one data
// line (its line number).  Keyed by the number and the width, so it never
// gives the digits of another number.
struct DigitsMemo {
    uint64_t value = 0;
    int width = 0;
    int length = 0;  // 0: nothing kept yet
    char digits[20];
};
inline std::string_view memo_digits(DigitsMemo& memo, uint64_t v, int width) {
    assert(width <= 20);
    if (memo.length == 0 || memo.value != v || memo.width != width) {
        memo.value = v;
        memo.width = width;
        memo.length = static_cast<int>(put_zero_padded(memo.digits, v, width) - memo.digits);
    }
    return std::string_view(memo.digits, static_cast<size_t>(memo.length));
}
