// The comparisons of field values with literals that the rule functions of
// both records make: exact equality, membership in a short list of literals
// and text order.
#pragma once

#include <initializer_list>
#include <string_view>

#include "engine/checks/checks.h"

// The field's value equals the literal exactly (same length, case significant).
inline bool value_is(int field, std::string_view literal) { return value_equals(field, literal, 1) != 0; }

// The text equals one of the literals exactly.
inline bool is_one_of(std::string_view text, std::initializer_list<std::string_view> literals) {
    for (std::string_view literal : literals)
        if (text == literal) return true;
    return false;
}

// Text order: byte by byte as unsigned values, the first difference
// deciding, and a text that ends first (an empty one included) is the
// smaller.  Negative, 0 or positive as `text` comes before, equals or comes
// after `literal`.  (For texts of equal length made of digits this is
// numeric order; "X" comes after every digit.)
// (A loop that is inlined at each call: string_view's
// compare calls memcmp, which costs some 70 instructions a line more.)
constexpr int text_order(std::string_view text, std::string_view literal) {
    const size_t n = text.size() < literal.size() ? text.size() : literal.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = static_cast<unsigned char>(text[i]);
        const unsigned char b = static_cast<unsigned char>(literal[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return text.size() < literal.size() ? -1 : text.size() > literal.size() ? 1 : 0;
}
constexpr bool text_before(std::string_view text, std::string_view literal) { return text_order(text, literal) < 0; }
constexpr bool text_after(std::string_view text, std::string_view literal) { return text_order(text, literal) > 0; }
