// The STAFFID tests and the institution code table shared by both records.
#include "staff_id.h"

#include <array>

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

bool is_digit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }

}  // namespace

const CodeTable institution_code_table{institution_slots.data()};

unsigned staff_id_rules(const StaffIdRules& rules) {
    const int f = run.current_field_index;
    run.current_severity = 0;
    // Characters 1 to 12 one by one, and 3 to 6 as one text: from the value
    // where it holds them, else through the getter (which knows what lies
    // beyond the value).
    const std::string_view v = field_value_view(f);
    std::string_view ch[12];
    for (int i = 0; i < 12; ++i)
        ch[i] = static_cast<size_t>(i) < v.size() ? v.substr(static_cast<size_t>(i), 1) : field_part_view(f, i, 1);
    const std::string_view code = v.size() >= 6 ? v.substr(2, 4) : field_part_view(f, 2, 4);

    // Characters 1 and 2 both digits, or both "X".
    {
        std::string_view c1 = ch[0];
        std::string_view c2 = ch[1];
        bool digits = is_digit(c1) && is_digit(c2);
        bool xx = c1 == "X" && c2 == "X";
        if (!digits && !xx && !rule_ignored(rules.digits_1_2))
            return report_rule(rules.digits_1_2, 99,
                               "Characters 1 and 2 of this field must be numeric or XX.");
    }
    // Characters 3 to 6 an institution code, or "00" and two digits.
    {
        bool listed = in_code_table(code, institution_code_table);
        bool zeros = ch[2] == "0" && ch[3] == "0" && is_digit(ch[4]) && is_digit(ch[5]);
        if (!listed && !zeros && !rule_ignored(rules.institution))
            return report_rule(rules.institution, 99,
                               "Characters 3 to 6 of this field must be ((a current or historic "
                               "VARN HE institution identifier plus 1000) or (if characters 3 "
                               "and 4 are 00 then 5 and 6 must be numeric)).");
    }
    // Characters 7 to 12 digits, each tested on its own.
    {
        bool digits = true;
        for (int i = 6; i < 12; ++i) digits = digits && is_digit(ch[i]);
        if (!digits && !rule_ignored(rules.digits_7_12))
            return report_rule(rules.digits_7_12, 99,
                               "Characters 7 to 12 of this field must be numeric.");
    }
    if (!has_valid_check_digit(f) && !rule_ignored(rules.check_digit))
        return report_rule(rules.check_digit, 99,
                           "Character 13 of this field must pass the checksum test given in the "
                           "coding manual.");
    if (v == "0000000000000" && !rule_ignored(rules.all_zeros))
        return report_rule(rules.all_zeros, 99, rules.all_zeros_text);
    return 0;
}
