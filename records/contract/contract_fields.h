// The fixed field indexes of the contract record and the small tests that
// several of its rule functions share: exact comparison with a literal, text
// order, digits, unsigned number comparison and the ACT code tests.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/checks.h"
#include "engine/field_access.h"

namespace contract {

// 0-based field indexes (field number less one).
constexpr int kRecid = 0;
constexpr int kTerms = 5;
constexpr int kSobs = 12;
constexpr int kSsobs = 14;
constexpr int kSpoint = 15;
constexpr int kSalref = 16;
constexpr int kNhscon = 17;
constexpr int kHspec = 19;
constexpr int kStartcon = 21;
constexpr int kEndcon = 22;
constexpr int kAct1 = 23;
constexpr int kCcentre1 = 24;
constexpr int kCcprop1 = 25;
constexpr int kAct2 = 26;
constexpr int kCcentre2 = 27;
constexpr int kCcprop2 = 28;
constexpr int kAct3 = 29;
constexpr int kCcentre3 = 30;
constexpr int kCcprop3 = 31;

// The value equals the literal exactly (same length, case significant).
inline bool value_is(int field, std::string_view literal) {
    return field_value_view(field) == literal;
}

// TERMS is "3": a contract of the third kind, which most rules exempt.
inline bool terms_is_3() { return value_is(kTerms, "3"); }

// A one-character text holding "0" to "9" (an empty text is no digit).
inline bool is_digit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }

// Text order: byte by byte as unsigned values, a text that ends first is the
// smaller.  std::string_view compares chars through char_traits<char>, which
// orders them as unsigned char.
inline bool text_before(std::string_view text, std::string_view literal) { return text < literal; }
inline bool text_after(std::string_view text, std::string_view literal) { return text > literal; }

// The field's number as an unsigned 32-bit value: a negative number counts as
// greater than any constant.
inline uint32_t unsigned_number(int field) { return static_cast<uint32_t>(field_number(field)); }

// One of the listed ACT codes: 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, 9, XX.
inline bool is_listed_act_code(std::string_view v) {
    if (v.size() == 1) return v[0] == '1' || (v[0] >= '5' && v[0] <= '9');
    if (v.size() != 2) return false;
    switch (v[0]) {
        case '2': return v[1] == 'B';
        case '3': return v[1] >= 'A' && v[1] <= 'C';
        case '4': return v[1] == 'A' || v[1] == 'B';
        case 'X': return v[1] == 'X';
        default: return false;
    }
}

// The ACT tests of the current line, worked out on first use: several rule
// functions ask them.
struct ActConditions {
    uint32_t epoch = 0;       // the line they belong to
    bool any_2a = false;      // ACT1, ACT2 or ACT3 is "2A"
    bool all_listed = false;  // ACT1, ACT2 and ACT3 each hold a listed ACT code
};
inline ActConditions act_conditions;

inline const ActConditions& line_acts() {
    ActConditions& c = act_conditions;
    if (c.epoch != field_cache::line_epoch) {
        const std::string_view a1 = field_value_view(kAct1);
        const std::string_view a2 = field_value_view(kAct2);
        const std::string_view a3 = field_value_view(kAct3);
        c.epoch = field_cache::line_epoch;
        c.any_2a = a1 == "2A" || a2 == "2A" || a3 == "2A";
        c.all_listed = is_listed_act_code(a1) && is_listed_act_code(a2) && is_listed_act_code(a3);
    }
    return c;
}

// ACT1, ACT2 or ACT3 is "2A".
inline bool any_act_is_2a() { return line_acts().any_2a; }

// ACT1, ACT2 and ACT3 each hold a listed ACT code.
inline bool all_acts_listed() { return line_acts().all_listed; }

// Qualifying 2A: for some n, ACTn is "2A" and CCENTREn is "01" to "09" or "29".
inline bool qualifying_2a() {
    constexpr int acts[3] = {kAct1, kAct2, kAct3};
    constexpr int centres[3] = {kCcentre1, kCcentre2, kCcentre3};
    for (int n = 0; n < 3; ++n) {
        if (value_is(acts[n], "2A") &&
            (is_numeric_in_range(centres[n], 1, 9) || value_is(centres[n], "29")))
            return true;
    }
    return false;
}

}  // namespace contract
