// The value checks: the small fixed set of tests that rule functions build
// their rules from (the date checks, beside them, are in dates.h).  Every
// check answers 1 (passes) or 0 (fails) unless said otherwise, and has no
// other effect.  A field is given by its 0-based index in the record's field
// table; "the value" of a field is its field_value, "the text" its
// field_text.  Each check exists once, here, for both records; where a rule
// needs speed, the check itself is the fast form.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "base/bits.h"
#include "checks/dates.h"
#include "checks/numbers.h"
#include "input/field_access.h"
#include "lists/code_lists.h"
#include "run/record_definition.h"

// A compiled-in table of codes of at most five characters in six-byte slots,
// ended by a slot whose first byte is zero.  `index` is built once, on the
// first look-up of any run in any thread, and kept for the process, so that
// a lookup costs O(1); the answers are those of a linear search (which a
// table answers by while it has no index).
struct CodeTable {
    const char (*slots)[6];
    mutable std::atomic<TextSet*> index{nullptr};
};

int rule_ignored(unsigned rule_number);
// How a rule function reports a broken rule: unless -j ignores it, the rule of
// `row` is reported (its English text copied into the English text buffer,
// the current severity set to its severity) and its number answered, for the
// rule function to return; an ignored rule answers 0, and the rule function
// goes on with its next rule.
inline unsigned broken(const RuleEntry& row) {
    if (rule_ignored(static_cast<unsigned>(row.rule_number))) return 0;
    return report_rule(row);
}

// The text equals one entry of the list (exact, whole text).
inline int in_value_list(const ValueList& list, std::string_view text) { return value_list_contains(list, text); }
// The field's value equals one of the field's valid entries.  A value of 1 to
// 8 characters is packed straight from the line buffer, which may be read
// eight bytes past any character of a field.  is_valid_entry_value takes the
// value a caller already holds (it must be field_value_view(field)).
inline int is_valid_entry_value(int field, std::string_view v) {
    const ValueList& list = valid_entries_of(field);
    if (list.index != nullptr && v.size() - 1 < 8)
        return text_set_detail::short_contains_word(*list.index, padded_word(v.data(), v.size(), 0));
    return in_value_list(list, v);
}
inline int is_valid_entry(int field) { return is_valid_entry_value(field, field_value_view(field)); }
// The text equals one entry of the SUBJCODE list.
inline int is_subjcode(std::string_view text) { return in_value_list(code_lists.subjcode, text); }
inline int field_is_subjcode(int field) { return is_subjcode(field_value_view(field)); }
// The text equals one code of the table: through its index (made here on
// the first look-up), or, without memory for one, by a linear search.
int in_code_table_slowly(std::string_view text, const CodeTable& table);
inline int in_code_table(std::string_view text, const CodeTable& table) {
    if (const TextSet* index = table.index.load(std::memory_order_acquire)) return text_set_contains(index, text);
    return in_code_table_slowly(text, table);
}

// The value is exactly as long as the field's width, all digits, and its
// number lies in low..high.
inline int is_numeric_in_range(int field, uint32_t low, uint32_t high) {
    const std::string_view value = field_value_view(field);
    if (value.empty() || value.size() != static_cast<size_t>(record.field_table[field].width)) return 0;
    // Saturates above 32 bits: such a number lies above every upper bound.
    uint64_t number = 0;
    for (const char c : value) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9) return 0;
        if (number <= UINT32_MAX) number = number * 10 + digit;
    }
    return number >= low && number <= high;
}

// A text read as nnn.n (three digits, a point, a digit) in tenths, 0 to
// 9999, or -1 when it has not that form.  The text must be a field's view
// (its five bytes are read as one word).
inline int32_t tenths_of(std::string_view text) {
    if (text.size() != 5) return -1;
    // The five bytes XORed with "000.0": the text has the form exactly when
    // each byte comes out 0 to 9 and the point's byte 0.  Adding 0x76 to a
    // byte below 0x80 sets its top bit exactly when it is above 9, and cannot
    // carry; a byte of 0x80 or more has the top bit already.
    const uint64_t x = (word_at(text.data()) & kPackMask[5]) ^ 0x302E303030ull;
    if (((x | (x + 0x7676767676ull)) & 0x8080808080ull) != 0 || ((x >> 24) & 0xFF) != 0) return -1;
    const auto byte = [&](int i) { return static_cast<int32_t>((x >> (8 * i)) & 0xFF); };
    return byte(0) * 1000 + byte(1) * 100 + byte(2) * 10 + byte(4);
}
// The field's value read as nnn.n in tenths (tenths_of), or -1.
inline int32_t field_tenths(int field) { return tenths_of(field_value_view(field)); }
// The value is nnn.n with the number of tenths from low to high.
inline int is_decimal_in_range(int field, uint32_t low, uint32_t high) {
    const int32_t tenths = field_tenths(field);
    return tenths >= 0 && static_cast<uint32_t>(tenths) >= low && static_cast<uint32_t>(tenths) <= high;
}

// The field's text read as a decimal number (read_written_number); 0.0 when
// no number stands in front.
double field_real_number(int field);

// exact = 1: the value equals the text exactly; exact = 0: the same with the
// letters A-Z and a-z taken as equal; any other exact: 0.
int value_equals_ignoring_case(std::string_view value, std::string_view text);
inline int value_equals(int field, std::string_view text, int exact) {
    if (exact == 1) return field_value_view(field) == text;
    if (exact == 0) return value_equals_ignoring_case(field_value_view(field), text);
    return 0;
}
inline int is_empty(int field) { return field_value_view(field).empty(); }

// Every character of the text from 32 to 127, read eight at a time (the text
// must be a field's view).
inline int is_printable_text(std::string_view value) {
    for (size_t i = 0; i < value.size(); i += 8) {
        const size_t left = value.size() - i;
        if (!is_printable_word(left < 8 ? padded_word(value.data() + i, left, 0x2020202020202020ull)
                                        : word_at(value.data() + i)))
            return 0;
    }
    return 1;
}
// The value has min to max characters, each from 32 to 127.
inline int is_printable_length(int field, uint32_t min, uint32_t max) {
    const std::string_view v = field_value_view(field);
    if (v.size() < min || v.size() > max) return 0;
    return is_printable_text(v);
}
int matches_pattern(std::string_view text, std::string_view pattern);
int field_matches_pattern(int field, std::string_view pattern);
int chars_in_class(int field, int position, int length, std::string_view class_name);
// The text is the field's width of digits (characters 1 and 2 may be "X")
// whose last is the check digit of the others (STAFFID).
inline int has_valid_check_digit(int field) {
    const std::string_view text = field_text_view(field);
    if (text.empty() || text.size() != static_cast<size_t>(record.field_table[field].width)) return 0;
    // Every character but the last must be a digit, except that characters 1
    // and 2 may be "X", which counts nothing, as "0" does.  They are read
    // eight at a time, the places past them as "0"; eight characters take
    // the weights 1, 3, 7, 9 twice, so the digits at the same place of every
    // word share a weight, and the digits at even and at odd places are
    // gathered in the 16-bit lanes of two words (a text holds at most 1024
    // characters, so no lane passes 9 * 128).
    constexpr uint64_t kZeros = 0x3030303030303030ull;
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
    const char* const p = text.data();
    const size_t weighted = text.size() - 1;
    uint64_t w = padded_word(p, weighted < 8 ? weighted : 8, kZeros);
    w ^= ((bytes_equal(w, 'X') & 0x8080) >> 7) * ('X' ^ '0');  // an "X" in place 1 or 2 becomes "0"
    uint64_t even = 0, odd = 0;
    for (size_t i = 8;; i += 8) {
        if (!is_eight_digits(w)) return 0;
        const uint64_t digits = w & 0x0F0F0F0F0F0F0F0Full;
        even += digits & kLanes;
        odd += (digits >> 8) & kLanes;
        if (i >= weighted) break;
        w = padded_word(p + i, weighted - i < 8 ? weighted - i : 8, kZeros);
    }
    // One multiplication each gathers the lanes' weighted sum in the top lane,
    // where lane k meets the multiplier's lane 3 - k, which holds lane k's
    // weight (1, 7, 1, 7 at the even places, 3, 9, 3, 9 at the odd ones); no
    // sum reaches 2^16.
    constexpr uint64_t kEvenWeights = 7 | (uint64_t{1} << 16) | (uint64_t{7} << 32) | (uint64_t{1} << 48);
    constexpr uint64_t kOddWeights = 9 | (uint64_t{3} << 16) | (uint64_t{9} << 32) | (uint64_t{3} << 48);
    const unsigned sum = static_cast<unsigned>(((even * kEvenWeights) >> 48) + ((odd * kOddWeights) >> 48));
    const unsigned r = sum % 10;
    const char expected = static_cast<char>(r == 0 ? '0' : '0' + (10 - r));
    return text.back() == expected;
}
int field_applies(int field);
