// The line facts of the contract record: the tests of other fields that
// several rule functions ask, worked out together once per line; and the
// listed ACT codes.
#include "contract.h"

namespace contract {

namespace {

constexpr char kListedActSlots[][6] = {"1", "2B", "3A", "3B", "3C", "4A", "4B", "5", "6", "7", "8", "9", "XX", ""};

}  // namespace

const CodeTable listed_act_codes{kListedActSlots};

void work_out_line_facts(LineFacts& facts) {
    const std::string_view recid = field_value_view(RECID);
    facts.terms_3 = value_is(TERMS, "3");
    facts.recid_71040 = recid == "71040";
    facts.recid_71140 = recid == "71140";
    facts.recid_71940 = recid == "71940";
    facts.any_2a = value_is(ACT1, "2A") || value_is(ACT2, "2A") || value_is(ACT3, "2A");
    facts.act_xx[1] = value_is(ACT2, "XX");
    facts.act_xx[2] = value_is(ACT3, "XX");
    facts.centre_xx[1] = value_is(CCENTRE2, "XX");
    facts.centre_xx[2] = value_is(CCENTRE3, "XX");
    facts.sobs_01 = value_is(SOBS, "01");
    facts.startcon_open = value_is(STARTCON, "99991231");
    facts.endcon_open = value_is(ENDCON, "99991231");
    facts.epoch = field_cache::line_epoch;
}

}  // namespace contract
