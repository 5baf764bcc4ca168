// The STAFFID tests and the institution code table shared by both records.
#include "staff_id.h"

#include <array>
#include <cstdint>

#include "engine/field_access.h"

namespace {

constexpr int kInstitutionCodes = 206;

// The table in its compiled-in form: six-byte slots, ended by an empty slot.
constexpr auto build_institution_slots() {
    std::array<char[6], kInstitutionCodes + 1> slots{};
    int n = 0;
    auto put = [&](int code) {
        slots[n][0] = static_cast<char>('0' + code / 1000 % 10);
        slots[n][1] = static_cast<char>('0' + code / 100 % 10);
        slots[n][2] = static_cast<char>('0' + code / 10 % 10);
        slots[n][3] = static_cast<char>('0' + code % 10);
        ++n;
    };
    put(1001);
    for (int code = 1001; code <= 1208; ++code) {
        if (code == 1005 || code == 1093 || code == 1130 || code == 1166) continue;
        put(code);
    }
    put(3001);
    return slots;
}

constexpr auto institution_slots = build_institution_slots();
static_assert(institution_slots[kInstitutionCodes - 1][0] == '3');
static_assert(institution_slots[kInstitutionCodes][0] == 0);

// The same codes as a bitmap over the numbers 0000 to 9999: a four-digit text
// is in the table exactly when the bit of its number is set.
constexpr auto build_institution_bits() {
    std::array<uint64_t, 10000 / 64 + 1> bits{};
    for (int i = 0; i < kInstitutionCodes; ++i) {
        const char* s = institution_slots[i];
        const int n = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
        bits[n / 64] |= uint64_t{1} << (n % 64);
    }
    return bits;
}

constexpr auto institution_bits = build_institution_bits();

bool is_digit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }

constexpr bool is_digit_char(char c) { return c >= '0' && c <= '9'; }

// The answers of the five STAFFID tests, true where the test passes.
struct StaffIdFindings {
    bool digits_1_2;
    bool institution;
    bool digits_7_12;
    bool check_digit;
    bool not_all_zeros;
};

// The common shape, read straight from the value: thirteen characters in a
// field of width 13 (so the text the check digit is read from is the value
// itself), characters 1 and 2 both digits or both "X", characters 3 to 13
// digits.  Then the tests of characters 1-2 and 7-12 pass, characters 5 and 6
// are digits, and the institution test, the check digit and the all-zeros
// test are worked out here as the general tests work them out.  Any other
// value: false, and the general tests decide.
bool common_staff_id(int f, std::string_view v, StaffIdFindings* found) {
    if (v.size() != 13 || record.field_table[f].width != 13) return false;
    const bool xx = v[0] == 'X' && v[1] == 'X';
    // Characters 1 to 8 and 6 to 13 as two words; "XX" read as "00", which
    // adds nothing to the sum below, as an X does.
    uint64_t low = word_at(v.data());
    if (xx) low = (low & ~uint64_t{0xFFFF}) | 0x3030;
    const uint64_t high = word_at(v.data() + 5);
    if (!is_eight_digits(low) || !is_eight_digits(high)) return false;
    const uint64_t pairs = digit_pairs(low);
    const unsigned code = static_cast<unsigned>((pairs >> 16) & 0xFF) * 100 + static_cast<unsigned>((pairs >> 32) & 0xFF);
    const bool listed = (institution_bits[code / 64] >> (code % 64)) & 1u;
    // The weighted sum of characters 1 to 12 (weights 1, 3, 7, 9 repeating).
    // Characters 9 to 12 have the weights of 1 to 4, so they are added byte by
    // byte onto those (each byte at most 18).  The bytes at even and at odd
    // places then go into 16-bit lanes, and one multiplication each gathers
    // their weighted sum in the top lane: lane k meets the multiplier's lane
    // 3 - k there, which holds lane k's weight.  No lane's sum reaches 2^16
    // (at most 4 * 18 * 9), so nothing carries between lanes.
    const uint64_t digits = (low & 0x0F0F0F0F0F0F0F0Full) + ((high >> 24) & 0x0F0F0F0Full);
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
    constexpr uint64_t kEvenWeights = 7 | (uint64_t{1} << 16) | (uint64_t{7} << 32) | (uint64_t{1} << 48);
    constexpr uint64_t kOddWeights = 9 | (uint64_t{3} << 16) | (uint64_t{9} << 32) | (uint64_t{3} << 48);
    const unsigned sum = static_cast<unsigned>((((digits & kLanes) * kEvenWeights) >> 48) +
                                               ((((digits >> 8) & kLanes) * kOddWeights) >> 48));
    const unsigned r = sum % 10;
    const char expected = static_cast<char>(r == 0 ? '0' : '0' + (10 - r));
    *found = {true, listed || (v[2] == '0' && v[3] == '0'), true, v[12] == expected,
              v != "0000000000000"};
    return true;
}

}  // namespace

const CodeTable institution_code_table{institution_slots.data()};

int is_institution_code(std::string_view code) {
    if (code.size() == 4 && is_digit_char(code[0]) && is_digit_char(code[1]) && is_digit_char(code[2]) &&
        is_digit_char(code[3])) {
        const unsigned n = static_cast<unsigned>((code[0] - '0') * 1000 + (code[1] - '0') * 100 +
                                                 (code[2] - '0') * 10 + (code[3] - '0'));
        return static_cast<int>((institution_bits[n / 64] >> (n % 64)) & 1u);
    }
    return in_code_table(code, institution_code_table);
}

unsigned staff_id_rules(const StaffIdRules& rules) {
    const int f = run.current_field_index;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    StaffIdFindings found;
    if (!common_staff_id(f, v, &found)) {
        // Characters 1 to 12 one by one, and 3 to 6 as one text: from the
        // value where it holds them, else through the getter (which knows
        // what lies beyond the value).
        std::string_view ch[12];
        for (int i = 0; i < 12; ++i)
            ch[i] = static_cast<size_t>(i) < v.size() ? v.substr(static_cast<size_t>(i), 1) : field_part_view(f, i, 1);
        const std::string_view code = v.size() >= 6 ? v.substr(2, 4) : field_part_view(f, 2, 4);
        // Characters 1 and 2 both digits, or both "X".
        found.digits_1_2 = (is_digit(ch[0]) && is_digit(ch[1])) || (ch[0] == "X" && ch[1] == "X");
        // Characters 3 to 6 an institution code, or "00" and two digits.
        found.institution = in_code_table(code, institution_code_table) ||
                            (ch[2] == "0" && ch[3] == "0" && is_digit(ch[4]) && is_digit(ch[5]));
        // Characters 7 to 12 digits, each tested on its own.
        found.digits_7_12 = true;
        for (int i = 6; i < 12; ++i) found.digits_7_12 = found.digits_7_12 && is_digit(ch[i]);
        found.check_digit = has_valid_check_digit(f);
        found.not_all_zeros = v != "0000000000000";
    }

    if (!found.digits_1_2)
        if (const unsigned r = broken(rules.digits_1_2)) return r;
    if (!found.institution)
        if (const unsigned r = broken(rules.institution)) return r;
    if (!found.digits_7_12)
        if (const unsigned r = broken(rules.digits_7_12)) return r;
    if (!found.check_digit)
        if (const unsigned r = broken(rules.check_digit)) return r;
    if (!found.not_all_zeros)
        if (const unsigned r = broken(rules.all_zeros)) return r;
    return 0;
}
