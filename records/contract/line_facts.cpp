// The line facts of the contract record: the tests of other fields that
// several rule functions ask, worked out together once per line.
#include "contract_fields.h"

namespace contract {

namespace {

// A two-character text "01" to "09": is_numeric_in_range(field, 1, 9) for a
// field of width 2 (two digits whose number is 1 to 9).
bool is_01_to_09(std::string_view v) { return v.size() == 2 && v[0] == '0' && v[1] >= '1' && v[1] <= '9'; }

// A qualifying 2A group: ACTn is "2A" and CCENTREn is 01-09 or "29".
bool qualifying_group(std::string_view act, std::string_view centre) {
    return act == "2A" && (is_01_to_09(centre) || centre == "29");
}

}  // namespace

void work_out_line_facts(LineFacts& facts) {
    const std::string_view recid = field_value_view(kRecid);
    const std::string_view a1 = field_value_view(kAct1);
    const std::string_view a2 = field_value_view(kAct2);
    const std::string_view a3 = field_value_view(kAct3);
    const std::string_view c1 = field_value_view(kCcentre1);
    const std::string_view c2 = field_value_view(kCcentre2);
    const std::string_view c3 = field_value_view(kCcentre3);
    const std::string_view nhscon = field_value_view(kNhscon);
    const std::string_view hspec = field_value_view(kHspec);

    facts.terms_3 = field_value_view(kTerms) == "3";
    facts.recid_71040 = recid == "71040";
    facts.recid_71140 = recid == "71140";
    facts.recid_71940 = recid == "71940";
    facts.any_2a = a1 == "2A" || a2 == "2A" || a3 == "2A";
    facts.all_listed = is_listed_act_code(a1) && is_listed_act_code(a2) && is_listed_act_code(a3);
    facts.qualifying_2a = facts.any_2a && (qualifying_group(a1, c1) || qualifying_group(a2, c2) ||
                                           qualifying_group(a3, c3));
    facts.act_xx[0] = a1 == "XX";
    facts.act_xx[1] = a2 == "XX";
    facts.act_xx[2] = a3 == "XX";
    facts.centre_xx[0] = c1 == "XX";
    facts.centre_xx[1] = c2 == "XX";
    facts.centre_xx[2] = c3 == "XX";
    facts.sobs_01 = field_value_view(kSobs) == "01";
    facts.ssobs_01 = field_value_view(kSsobs) == "01";
    facts.spoint_xxx = field_value_view(kSpoint) == "XXX";
    facts.salref_x = field_value_view(kSalref) == "XXXXXXX";
    // NHSCON has width 1: one digit 1 to 3.
    facts.nhscon_1_to_3 = nhscon.size() == 1 && nhscon[0] >= '1' && nhscon[0] <= '3';
    // HSPEC has width 2: "01" to "13" (two digits whose number is 1 to 13), or "21".
    facts.hspec_1_to_13_or_21 = is_01_to_09(hspec) || hspec == "10" || hspec == "11" ||
                                hspec == "12" || hspec == "13" || hspec == "21";
    facts.startcon_open = field_value_view(kStartcon) == "99991231";
    facts.endcon_open = field_value_view(kEndcon) == "99991231";
    facts.epoch = field_cache::line_epoch;
}

}  // namespace contract
