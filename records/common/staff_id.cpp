// The STAFFID rules shared by both records and the institution code table.
#include "staff_id.h"

#include <array>
#include <string_view>

#include "engine/base/ascii.h"
#include "engine/checks/digits.h"
#include "engine/input/field_access.h"

namespace {

constexpr int kInstitutionCodes = 206;

// The table in its compiled-in form: six-byte slots, ended by an empty slot.
auto build_institution_slots() {
    std::array<char[6], kInstitutionCodes + 1> slots{};
    int n = 0;
    put_digits(slots[n++], 1001, 4);
    for (int code = 1001; code <= 1208; ++code)
        if (code != 1005 && code != 1093 && code != 1130 && code != 1166) put_digits(slots[n++], code, 4);
    put_digits(slots[n++], 3001, 4);
    return slots;
}

const std::array<char[6], kInstitutionCodes + 1> institution_slots = build_institution_slots();

}  // namespace

const CodeTable institution_code_table{institution_slots.data(), {nullptr}};

unsigned staff_id_rules(const StaffIdRules& rules) {
    const int f = run.current_field_index;
    run.current_severity = 0;
    const std::string_view v = field_value_view(f);
    // Character i (0-based) as a one-character text: the value's own where
    // the value holds it, else what field_part gives past the value's end.
    auto ch = [&](int i) {
        return static_cast<size_t>(i) < v.size() ? v.substr(static_cast<size_t>(i), 1) : field_part_view(f, i, 1);
    };
    using ascii::is_digit_text;
    // A text that passes the check-digit test is the field's width of digits
    // (characters 1 and 2 may be "X"): for a field of 12 characters or more
    // the tests of characters 5 to 12 below need not look at them.
    const bool check_digit = has_valid_check_digit(f) != 0;
    const bool digits_3_to_12 = check_digit && record.field_table[f].width >= 12;
    // Characters 1 and 2 both digits, or both "X".
    if (!((is_digit_text(ch(0)) && is_digit_text(ch(1))) || (ch(0) == "X" && ch(1) == "X")))
        if (const unsigned r = broken(rules.digits_1_2)) return r;
    // Characters 3 to 6 an institution code, or "00" and two digits.
    const std::string_view code = v.size() >= 6 ? v.substr(2, 4) : field_part_view(f, 2, 4);
    if (!(in_code_table(code, institution_code_table) ||
          (ch(2) == "0" && ch(3) == "0" && (digits_3_to_12 || (is_digit_text(ch(4)) && is_digit_text(ch(5)))))))
        if (const unsigned r = broken(rules.institution)) return r;
    // Characters 7 to 12 digits, each tested on its own.
    bool digits_7_12 = true;
    for (int i = 6; i < 12 && !digits_3_to_12; ++i) digits_7_12 = digits_7_12 && is_digit_text(ch(i));
    if (!digits_7_12)
        if (const unsigned r = broken(rules.digits_7_12)) return r;
    if (!check_digit)
        if (const unsigned r = broken(rules.check_digit)) return r;
    if (v == "0000000000000")
        if (const unsigned r = broken(rules.all_zeros)) return r;
    return 0;
}
