// The value checks: ignored rules, list and code-table membership, numeric and
// decimal ranges, real numbers, equality, printable lengths, patterns,
// character classes, the STAFFID check digit and field applicability.
// Every check reads the current line through the *_view getters (no copy).
#include "checks/checks.h"

#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
#include "input/field_access.h"
#include "lists/code_lists.h"
#include "run/settings.h"

namespace {

// Plain ASCII classes: no byte above 127 is a digit, letter or white space.
using ascii::is_digit;
using ascii::is_letter;
using ascii::is_white;
using ascii::to_lower;

constexpr unsigned char byte_at(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]);
}

// The character classes of chars_in_class.
enum class CharClass { alpha, alpha9, alpha_num, alpha_num_sp, list, list9 };

CharClass class_named(std::string_view name) {
    if (name == "Alpha") return CharClass::alpha;
    if (name == "Alpha9") return CharClass::alpha9;
    if (name == "AlphaNum") return CharClass::alpha_num;
    if (name == "AlphaNumSp") return CharClass::alpha_num_sp;
    if (name == "List") return CharClass::list;
    return CharClass::list9;  // "List9" and every other name
}

bool in_char_set(const uint64_t (&chars)[4], unsigned char c) {
    return (chars[c / 64] >> (c % 64)) & 1u;
}

bool in_class(CharClass cls, const ValueList& entries, unsigned char c) {
    if (is_letter(c)) return true;
    switch (cls) {
        case CharClass::alpha: return false;
        case CharClass::alpha9: return c == '9';
        case CharClass::alpha_num: return is_digit(c);
        case CharClass::alpha_num_sp: return is_digit(c) || c == ' ';
        case CharClass::list: return in_char_set(entries.chars, c);
        case CharClass::list9:
            return entries.count > 0 && (c == '9' || in_char_set(entries.chars, c));
    }
    return false;
}

// Longest text chars_in_class examines.
constexpr size_t kMaxClassText = 40;

// Length of a code in its six-byte slot (the code, then zero bytes).
uint32_t code_length(const char* slot) {
    uint32_t n = 0;
    while (n < 6 && slot[n] != '\0') ++n;
    return n;
}

// The index of the codes up to the first empty slot, or null (a table
// without codes, or no memory for it).
TextSet* new_code_index(const CodeTable& table) {
    if (table.slots == nullptr || table.slots[0][0] == '\0') return nullptr;
    TextSet* set = text_set_new();
    if (set == nullptr) return nullptr;
    for (const char(*slot)[6] = table.slots; (*slot)[0] != '\0'; ++slot) {
        if (!text_set_insert(set, *slot, code_length(*slot))) {
            text_set_free(set);
            return nullptr;
        }
    }
    return set;
}

}  // namespace

int rule_ignored(unsigned rule_number) {
    for (int i = 0; i < settings.ignored_rule_count; ++i)
        if (settings.ignored_rules[i] == rule_number) return 1;
    return 0;
}

int in_code_table_slowly(std::string_view text, const CodeTable& table) {
    // Two runs may make the index at once: the first one kept is the
    // table's, the other is given back.
    if (TextSet* made = new_code_index(table)) {
        TextSet* none = nullptr;
        if (!table.index.compare_exchange_strong(none, made, std::memory_order_acq_rel)) text_set_free(made);
    }
    if (const TextSet* index = table.index.load(std::memory_order_acquire)) return text_set_contains(index, text);
    for (const char(*slot)[6] = table.slots; slot != nullptr && (*slot)[0] != '\0'; ++slot)
        if (text == std::string_view(*slot, code_length(*slot))) return 1;
    return 0;
}


double field_real_number(int field) {
    const std::string_view number = read_written_number(field_text_view(field)).text;
    if (number.empty()) return 0.0;
    // strtod needs an ended text; the number holds nothing it reads otherwise.
    char buffer[kMaxFieldValue + 1];
    std::memcpy(buffer, number.data(), number.size());
    buffer[number.size()] = '\0';
    return std::strtod(buffer, nullptr);
}

int value_equals_ignoring_case(std::string_view value, std::string_view text) {
    if (value.size() != text.size()) return 0;
    for (size_t i = 0; i < value.size(); ++i)
        if (to_lower(value[i]) != to_lower(text[i])) return 0;
    return 1;
}


int matches_pattern(std::string_view text, std::string_view pattern) {
    // Each "?" or backslash with the character after it stands for one text
    // character.
    size_t escapes = 0;
    for (char p : pattern)
        if (p == '?' || p == '\\') ++escapes;
    if (text.size() != pattern.size() - escapes) return 0;
    size_t p = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (p >= pattern.size()) return 0;
        unsigned char c = byte_at(text, i);
        char kind = pattern[p++];
        bool accepted;
        switch (kind) {
            case 'n': accepted = is_digit(c); break;
            case 'C': accepted = is_letter(c); break;
            case 'A': accepted = is_letter(c) || is_digit(c); break;
            case 'w': accepted = is_white(c); break;
            case '?':
            case '\\':
                accepted = p < pattern.size() && pattern[p] == static_cast<char>(c);
                ++p;
                break;
            default: accepted = false; break;
        }
        if (!accepted) return 0;
    }
    return 1;
}

int field_matches_pattern(int field, std::string_view pattern) {
    return matches_pattern(field_value_view(field), pattern);
}

int chars_in_class(int field, int position, int length, std::string_view class_name) {
    std::string_view text = field_text_view(field);
    if (text.size() > kMaxClassText) return 0;
    if (length <= 0 || position < 0 || static_cast<size_t>(position) >= text.size()) return 1;
    std::string_view stretch = text.substr(static_cast<size_t>(position),
                                           static_cast<size_t>(length));
    const CharClass cls = class_named(class_name);
    const ValueList& entries = valid_entries_of(field);
    for (size_t i = 0; i < stretch.size(); ++i)
        if (!in_class(cls, entries, byte_at(stretch, i))) return 0;
    return 1;
}

int field_applies(int field) {
    std::string_view first = field_text_view(0);
    if (first.size() >= 3 && first[2] == '0') return 1;
    return record.field_table[field].applicability_function(0);
}
