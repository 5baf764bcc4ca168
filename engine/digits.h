// Decimal digits of unsigned numbers, written straight into a buffer: the
// one digit writer of the engine, for the zero-padded columns of the report
// lines, the canonical date text and the formatter's numbers.
#pragma once

#include <cstdint>
#include <cstring>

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

// The last `width` decimal digits of v, leading zeros included, at p (two at
// a time); returns the end.  For a number below 10^width that is printf's
// "%0<width>u".
inline char* put_digits(char* p, uint64_t v, int width) {
    char* const end = p + width;
    char* q = end;
    while (q - p >= 2) {
        q -= 2;
        std::memcpy(q, kTwoDigits + 2 * (v % 100), 2);
        v /= 100;
    }
    if (q > p) *--q = static_cast<char>('0' + v % 10);
    return end;
}

// printf's "%0<width>u" of any v: its digits, zero-padded to at least
// `width` (a wider number keeps all its digits); returns the end.
inline char* put_zero_padded(char* p, uint64_t v, int width) {
    if (width >= 1 && width < 20 && v < kPowersOfTen[width]) return put_digits(p, v, width);
    const int n = decimal_length(v);
    return put_digits(p, v, n > width ? n : width);
}
