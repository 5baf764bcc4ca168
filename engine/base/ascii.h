// The plain ASCII character classes that every part of the system uses: no
// locale is consulted, and no byte above 127 belongs to any class.
#pragma once

#include <string_view>

namespace ascii {

constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool is_white(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// A one-character text holding a digit (an empty text is no digit).
constexpr bool is_digit_text(std::string_view c) { return c.size() == 1 && is_digit(static_cast<unsigned char>(c[0])); }
// Maps A-Z onto a-z; every other byte stays as it is.
constexpr char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace ascii
