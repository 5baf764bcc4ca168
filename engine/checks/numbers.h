// The two grammars of decimal numbers that the engine reads from text, each
// once: integers (field_number, the numbers of switches) and the written
// numbers of field_real_number and the exact proportion sum.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/ascii.h"
#include "base/bits.h"

// The text read as a signed decimal integer: white space skipped, an optional
// sign, then the digits up to the first other character (no digits: 0).
// Wraps modulo 2^32, like the unsigned arithmetic it is done in.  Eight digits
// that stand in the text (a compact date) are read at once.
inline int32_t read_integer(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && ascii::is_white(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t n = 0;
    if (text.size() - i >= 8 && is_eight_digits(word_at(text.data() + i))) {
        n = eight_digit_number(word_at(text.data() + i));
        i += 8;
    }
    while (i < text.size() && ascii::is_digit(static_cast<unsigned char>(text[i])))
        n = n * 10u + static_cast<uint32_t>(text[i++] - '0');
    if (negative) n = 0u - n;
    return static_cast<int32_t>(n);
}

// A decimal number as it is written at the front of a text: white space, an
// optional sign, digits with an optional point (a digit on at least one side
// of it), then an optional exponent ("e" or "E", an optional sign, digits).
struct WrittenNumber {
    std::string_view text;      // the whole number as written; empty: no number in front
    bool negative = false;
    std::string_view whole;     // the digits before the point
    std::string_view fraction;  // the digits after it
    int exponent = 0;           // the exponent (one of more than six digits counts as its first six)
};
inline WrittenNumber read_written_number(std::string_view text) {
    WrittenNumber number;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && ascii::is_white(static_cast<unsigned char>(text[i]))) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
    const size_t whole = i;
    while (i < n && ascii::is_digit(static_cast<unsigned char>(text[i]))) ++i;
    number.whole = text.substr(whole, i - whole);
    if (i < n && text[i] == '.') {
        size_t after = i + 1;
        while (after < n && ascii::is_digit(static_cast<unsigned char>(text[after]))) ++after;
        // A point belongs to the number when a digit stands on either side.
        if (!number.whole.empty() || after > i + 1) {
            number.fraction = text.substr(i + 1, after - i - 1);
            i = after;
        }
    }
    if (number.whole.empty() && number.fraction.empty()) return WrittenNumber{};
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        const bool negative = e < n && text[e] == '-';
        if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < n && ascii::is_digit(static_cast<unsigned char>(text[e]))) {
            int exponent = 0;
            for (; e < n && ascii::is_digit(static_cast<unsigned char>(text[e])); ++e)
                if (exponent < 100000) exponent = exponent * 10 + (text[e] - '0');
            number.exponent = negative ? -exponent : exponent;
            i = e;
        }
    }
    number.text = text.substr(0, i);
    return number;
}
