// Contract rule functions of the three activity groups ACTn, CCENTREn and
// CCPROPn, with the exact decimal sum of CCPROP1 to CCPROP3 (rule 29095).
#include "contract.h"

namespace contract {

namespace {

// Exact decimal sum --------------------------------------------------------
//
// Each CCPROPn adds the number that field_real_number reads from its text
// (read_written_number).  The digits of the three numbers are summed by
// decimal position in a signed digit array, carried once, and the sum
// compared with 99.7 and 100.3 without any floating point.  A field text has at most 5 characters, so its digits
// lie between positions -99 ("1e-99") and 999 ("1e999").

constexpr int kLowestPosition = -120;
constexpr int kHighestPosition = 1020;
constexpr int kPositions = kHighestPosition - kLowestPosition + 1;

struct DecimalSum {
    int digit[kPositions];  // digit[p - kLowestPosition]: the sum at 10^p
    int low = 0;            // positions in use: low to high (cleared)
    int high = -1;
    bool overflow = false;  // a digit fell outside the array
};

// Makes positions from..to usable (cleared), widening the range in use.
void cover(DecimalSum& sum, int from, int to) {
    if (sum.high < sum.low) {
        for (int p = from; p <= to; ++p) sum.digit[p - kLowestPosition] = 0;
        sum.low = from;
        sum.high = to;
        return;
    }
    for (int p = from; p < sum.low; ++p) sum.digit[p - kLowestPosition] = 0;
    for (int p = sum.high + 1; p <= to; ++p) sum.digit[p - kLowestPosition] = 0;
    if (from < sum.low) sum.low = from;
    if (to > sum.high) sum.high = to;
}

// Adds a number as read_written_number reads it to the sum.
void add_number(DecimalSum& sum, const WrittenNumber& number) {
    if (number.text.empty()) return;
    // The digits, whole then fraction; the first whole digit stands at
    // 10^(whole digits - 1 + exponent).
    const int digits = static_cast<int>(number.whole.size() + number.fraction.size());
    const int top = static_cast<int>(number.whole.size()) - 1 + number.exponent;
    const int bottom = top - digits + 1;
    if (bottom < kLowestPosition || top > kHighestPosition - 2) {
        sum.overflow = true;
        return;
    }
    cover(sum, bottom, top);
    const int sign = number.negative ? -1 : 1;
    int position = top;
    for (std::string_view part : {number.whole, number.fraction})
        for (char c : part) sum.digit[position-- - kLowestPosition] += sign * (c - '0');
}

// 1 when the sum lies from 99.7 to 100.3 inclusive.
bool sum_in_range(DecimalSum& sum) {
    if (sum.overflow) return false;
    if (sum.high < sum.low) return false;  // nothing added: the sum is 0
    // Room for the carries of three numbers, and for the tenths to 10^3.
    cover(sum, sum.low < -1 ? sum.low : -1, (sum.high > 3 ? sum.high : 3) + 2);
    // Carry from the lowest position up: every digit ends in 0..9; a carry
    // left over at the top means the sum is negative.
    int carry = 0;
    for (int p = sum.low; p <= sum.high; ++p) {
        int& d = sum.digit[p - kLowestPosition];
        d += carry;
        carry = d >= 0 ? d / 10 : -((9 - d) / 10);
        d -= carry * 10;
    }
    if (carry < 0) return false;
    // The sum in tenths below 10^4, with flags for digits beyond that and for
    // digits below the tenths.
    int tenths = 0;
    for (int p = 3; p >= -1; --p) tenths = tenths * 10 + sum.digit[p - kLowestPosition];
    bool above = false;
    for (int p = 4; p <= sum.high; ++p) above = above || sum.digit[p - kLowestPosition] != 0;
    bool below = false;
    for (int p = sum.low; p < -1; ++p) below = below || sum.digit[p - kLowestPosition] != 0;
    if (above || tenths < 997 || tenths > 1003) return false;
    return tenths < 1003 || !below;
}

// A proportion's number in tenths when its text is nnn.n, or 0 when no
// number stands in front of it ("XXXXX", blank); -1 for any other number.
[[gnu::always_inline]] inline int32_t proportion_tenths(int field) {
    const std::string_view text = field_text_view(field);
    const int32_t tenths = tenths_of(text);
    if (tenths >= 0) return tenths;
    return read_written_number(text).text.empty() ? 0 : -1;
}

[[gnu::noinline]] bool exact_sum_in_range() {
    DecimalSum sum;
    for (int field : {CCPROP1, CCPROP2, CCPROP3}) add_number(sum, read_written_number(field_text_view(field)));
    return sum_in_range(sum);
}

// CCPROP1 + CCPROP2 + CCPROP3 lies from 99.7 to 100.3 inclusive, the numbers
// read as field_real_number reads them and summed exactly.  The proportions of
// nearly every line are nnn.n or no number, and their sum in tenths is exact;
// any other number is summed digit by digit (kept out of line with its array).
bool proportions_in_range() {
    const int32_t a = proportion_tenths(CCPROP1);
    const int32_t b = proportion_tenths(CCPROP2);
    const int32_t c = proportion_tenths(CCPROP3);
    if (a < 0 || b < 0 || c < 0) return exact_sum_in_range();
    return a + b + c >= 997 && a + b + c <= 1003;
}

// The value's form is nnn.n from 000.1 to 100.0.
bool proportion_form(int f) { return is_decimal_in_range(f, 1, 1000); }

// The three activity groups share their rules; only the rule numbers, the
// fields and some texts differ (the texts of group 3 keep their quirks).  The
// shared functions are inlined into each group's rule function, where those
// are constants.

// ACTn (field f): a valid entry, left justified.
[[gnu::always_inline]] inline unsigned act_rules(int f, const RuleEntry& not_valid) {
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // not a valid entry, or character 1 is a space.
    const bool leading_space = field_part_view(f, 0, 1) == " ";
    if (!is_valid_entry_value(f, v) || leading_space)
        if (const unsigned r = broken(not_valid)) return r;
    return 0;
}

struct CentreRules {
    int field;                     // index of CCENTREn
    Fact act_is_xx;                // ACTn is "XX"
    const RuleEntry& not_valid;    // not a valid entry
    const RuleEntry& act_xx;       // ACTn is "XX" and the value is not "XX"
    const RuleEntry& act_not_xx;   // ACTn is not "XX" and the value is "XX"
};

// CCENTRE2 and CCENTRE3.
[[gnu::always_inline]] inline unsigned centre_rules(const CentreRules& rules) {
    const int f = rules.field;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    const bool xx = v == "XX";
    const bool act_xx = fact(rules.act_is_xx);
    if (!is_valid_entry_value(f, v))
        if (const unsigned r = broken(rules.not_valid)) return r;
    if (act_xx && !xx)
        if (const unsigned r = broken(rules.act_xx)) return r;
    if (!act_xx && xx)
        if (const unsigned r = broken(rules.act_not_xx)) return r;
    return 0;
}

struct ProportionRules {
    int field;                       // index of CCPROPn
    Fact centre_is_xx;               // CCENTREn is "XX"
    const RuleEntry& form;           // not nnn.n from 000.1 to 100.0, and not "XXXXX"
    const RuleEntry& centre_xx;      // CCENTREn is "XX" and the value is not "XXXXX"
    const RuleEntry& centre_not_xx;  // CCENTREn is not "XX" and the value is "XXXXX"
};

// CCPROP2 and CCPROP3.
[[gnu::always_inline]] inline unsigned proportion_rules(const ProportionRules& rules) {
    const int f = rules.field;
    run.current_severity = 0;
    const bool none = value_is(f, "XXXXX");
    const bool centre_xx = fact(rules.centre_is_xx);
    if (!none && !proportion_form(f))
        if (const unsigned r = broken(rules.form)) return r;
    if (centre_xx && !none)
        if (const unsigned r = broken(rules.centre_xx)) return r;
    if (!centre_xx && none)
        if (const unsigned r = broken(rules.centre_not_xx)) return r;
    return 0;
}

}  // namespace

// 29064: not a valid entry, or character 1 is a space.
unsigned rule_act1() { return act_rules(ACT1, rule(29064)); }

unsigned rule_ccentre1() {
    const int f = CCENTRE1;
    run.current_severity = 0;
    // 29065: not a valid entry.
    if (!is_valid_entry(f))
        if (const unsigned r = broken(rule(29065))) return r;
    return 0;
}

unsigned rule_ccprop1() {
    const int f = CCPROP1;
    run.current_severity = 0;
    // 29067: not nnn.n from 000.1 to 100.0.
    if (!proportion_form(f))
        if (const unsigned r = broken(rule(29067))) return r;
    // 29095: CCPROP1 + CCPROP2 + CCPROP3 below 99.7 or above 100.3.
    if (!proportions_in_range())
        if (const unsigned r = broken(rule(29095))) return r;
    return 0;
}

// 29068: not a valid entry, or character 1 is a space.
unsigned rule_act2() { return act_rules(ACT2, rule(29068)); }

// 29069 valid entry; 29071 ACT2 "XX" needs "XX"; 29072 other ACT2 forbids "XX".
unsigned rule_ccentre2() { return centre_rules({CCENTRE2, kAct2IsXX, rule(29069), rule(29071), rule(29072)}); }

// 29073 form or "XXXXX"; 29074 CCENTRE2 "XX" needs "XXXXX"; 29075 other CCENTRE2 forbids it.
unsigned rule_ccprop2() { return proportion_rules({CCPROP2, kCcentre2IsXX, rule(29073), rule(29074), rule(29075)}); }

// 29076: not a valid entry, or character 1 is a space.
unsigned rule_act3() { return act_rules(ACT3, rule(29076)); }

// 29077 valid entry; 29079 ACT3 "XX" needs "XX"; 29080 other ACT3 forbids "XX".
unsigned rule_ccentre3() { return centre_rules({CCENTRE3, kAct3IsXX, rule(29077), rule(29079), rule(29080)}); }

// 29081 form or "XXXXX"; 29082 CCENTRE3 "XX" needs "XXXXX"; 29083 other CCENTRE3 forbids it.
unsigned rule_ccprop3() { return proportion_rules({CCPROP3, kCcentre3IsXX, rule(29081), rule(29082), rule(29083)}); }

}  // namespace contract
