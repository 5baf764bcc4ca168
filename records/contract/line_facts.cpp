// The line facts of the contract record: the tests of other fields that
// several rule functions ask, worked out together once per line.
#include "contract.h"

#include <array>
#include <iterator>

namespace contract {

namespace {

// The listed ACT codes (is_listed_act_code) as a bitmap over the texts of at
// most two characters read as 16-bit words, character 1 in the low byte.  A
// view holds no NUL, so a text of one character reads below 256 and one of two
// at 256 or more: every such text has a bit of its own.
constexpr std::string_view kListedActCodes[] = {"1", "2B", "3A", "3B", "3C", "4A", "4B",
                                                "5", "6", "7",  "8",  "9",  "XX"};
constexpr auto build_listed_act_bits() {
    std::array<uint64_t, 65536 / 64> bits{};
    for (std::string_view code : kListedActCodes) {
        const unsigned w = static_cast<unsigned char>(code[0]) |
                           (code.size() == 2 ? static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 8 : 0u);
        bits[w / 64] |= uint64_t{1} << (w % 64);
    }
    return bits;
}
// The table and is_listed_act_code name the same codes.
constexpr bool table_matches_the_test() {
    for (std::string_view code : kListedActCodes)
        if (!is_listed_act_code(code)) return false;
    return std::size(kListedActCodes) == 13;
}
static_assert(table_matches_the_test());
constexpr auto listed_act_bits = build_listed_act_bits();

bool is_listed_act_view(std::string_view v) {
    // A longer text reads as 0, the empty text, which is not listed.
    const unsigned w = v.size() <= 2 ? static_cast<unsigned>(word_at(v.data()) & kPackMask[v.size()]) : 0;
    return (listed_act_bits[w / 64] >> (w % 64)) & 1u;
}

// The facts from the views given by `view` (an index to a value view).
template <class View>
[[gnu::always_inline]] inline void fill(LineFacts& facts, View view) {
    const std::string_view recid = view(RECID);
    const std::string_view a1 = view(ACT1);
    const std::string_view a2 = view(ACT2);
    const std::string_view a3 = view(ACT3);

    facts.terms_3 = view_is(view(TERMS), "3");
    facts.recid_71040 = view_is(recid, "71040");
    facts.recid_71140 = view_is(recid, "71140");
    facts.recid_71940 = view_is(recid, "71940");
    facts.any_2a = view_is(a1, "2A") || view_is(a2, "2A") || view_is(a3, "2A");
    facts.act_xx[1] = view_is(a2, "XX");
    facts.act_xx[2] = view_is(a3, "XX");
    facts.centre_xx[1] = view_is(view(CCENTRE2), "XX");
    facts.centre_xx[2] = view_is(view(CCENTRE3), "XX");
    facts.sobs_01 = view_is(view(SOBS), "01");
    facts.startcon_open = view_is(view(STARTCON), "99991231");
    facts.endcon_open = view_is(view(ENDCON), "99991231");
    facts.epoch = field_cache::line_epoch;
}

}  // namespace

void work_out_line_facts(LineFacts& facts) {
    // Every field's view fresh (the common case): read the views directly,
    // which is what field_value_view does for a fresh view.
    if (field_cache::fresh_count > CCPROP3) {
        fill(facts, [](int i) {
            const field_cache::CachedView& v = field_cache::views[i];
            return std::string_view(v.data, v.value_length);
        });
    } else {
        fill(facts, [](int i) { return field_value_view(i); });
    }
}

void work_out_all_listed(LineFacts& facts) {
    facts.all_listed = is_listed_act_view(field_value_view(ACT1)) && is_listed_act_view(field_value_view(ACT2)) &&
                       is_listed_act_view(field_value_view(ACT3));
    facts.listed_epoch = field_cache::line_epoch;
}

}  // namespace contract
