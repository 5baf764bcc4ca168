// The line facts of the contract record: the tests of other fields that
// several rule functions ask, worked out together once per line; and the
// listed ACT codes.
#include "contract.h"

namespace contract {

namespace {

constexpr char kListedActSlots[][6] = {"1", "2B", "3A", "3B", "3C", "4A", "4B", "5", "6", "7", "8", "9", "XX", ""};

}  // namespace

const CodeTable listed_act_codes{kListedActSlots, {nullptr}};

uint64_t work_out_facts() {
    const std::string_view recid = field_value_view(RECID);
    uint64_t facts = 0;
    const auto set = [&](Fact f, bool holds) {
        if (holds) facts |= f;
    };
    set(kTermsIs3, value_is(TERMS, "3"));
    set(kRecidIs71040, recid == "71040");
    set(kRecidIs71140, recid == "71140");
    set(kRecidIs71940, recid == "71940");
    set(kSomeActIs2A, value_is(ACT1, "2A") || value_is(ACT2, "2A") || value_is(ACT3, "2A"));
    set(kAct2IsXX, value_is(ACT2, "XX"));
    set(kAct3IsXX, value_is(ACT3, "XX"));
    set(kCcentre2IsXX, value_is(CCENTRE2, "XX"));
    set(kCcentre3IsXX, value_is(CCENTRE3, "XX"));
    set(kSobsIs01, value_is(SOBS, "01"));
    set(kStartconIsOpen, value_is(STARTCON, "99991231"));
    set(kEndconIsOpen, value_is(ENDCON, "99991231"));
    return facts;
}

}  // namespace contract
