// The line facts of the contract record: the tests of other fields that
// several rule functions ask, worked out together once per line.
#include "contract_fields.h"

namespace contract {

void work_out_line_facts(LineFacts& facts) {
    const std::string_view recid = field_value_view(kRecid);
    const std::string_view a1 = field_value_view(kAct1);
    const std::string_view a2 = field_value_view(kAct2);
    const std::string_view a3 = field_value_view(kAct3);
    const std::string_view c2 = field_value_view(kCcentre2);
    const std::string_view c3 = field_value_view(kCcentre3);

    facts.terms_3 = field_value_view(kTerms) == "3";
    facts.recid_71040 = recid == "71040";
    facts.recid_71140 = recid == "71140";
    facts.recid_71940 = recid == "71940";
    facts.any_2a = a1 == "2A" || a2 == "2A" || a3 == "2A";
    facts.all_listed = is_listed_act_code(a1) && is_listed_act_code(a2) && is_listed_act_code(a3);
    facts.act_xx[1] = a2 == "XX";
    facts.act_xx[2] = a3 == "XX";
    facts.centre_xx[1] = c2 == "XX";
    facts.centre_xx[2] = c3 == "XX";
    facts.sobs_01 = field_value_view(kSobs) == "01";
    facts.startcon_open = field_value_view(kStartcon) == "99991231";
    facts.endcon_open = field_value_view(kEndcon) == "99991231";
    facts.epoch = field_cache::line_epoch;
}

}  // namespace contract
