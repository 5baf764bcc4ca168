// No answer of one line leaks into the next: every rule function runs on a
// line right after every rule function ran on another line, each way round,
// and gives the answer of its own line.  The second line breaks a rule in
// nearly every field, with other dates (BIRTHDTE on the first day DATEFHEI
// may not be, DATELEFT after the period) and other codes that the rules of
// other fields ask (NATID2 "B", PREVHEI "1001", HQHELD "31"), so a date,
// number or view kept from the first line shows.
#include "person_fixture.h"

namespace {

// The other line, field by field, and the rule each field's function reports
// for it (no country switch), worked out by hand.
struct OtherField {
    const char* value;
    unsigned rule;
};
const OtherField kOther[23] = {
    {"71040", 29002},          // RECID: not 71030
    {"0002", 29003},           // INSTID: not listed
    {"XX10010000012", 29007},  // STAFFID: the check digit is 1
    {"19900801", 29010},       // BIRTHDTE: not before 19900801
    {"3", 29012},              // GENDER: not listed
    {"5826", 29013},           // NATION: listed, but excluded
    {"12", 29014},             // ETHNIC: not listed
    {"U", 28970},              // NATID1: U with NATID2 B
    {"B", 28973},              // NATID2: not X outside Wales
    {"2", 28975},              // DISABLED: not listed
    {"19900801", 28978},       // DATEFHEI: not after BIRTHDTE
    {"05", 29000},             // PREVEMP: PREVHEI is no XXXX
    {"1001", 29001},           // PREVHEI: PREVEMP 05 needs XXXX
    {"31", 0},                 // HQHELD
    {"A100", 28983},           // ACCDIS1: HQHELD 31 needs XXXX
    {"B200", 28986},           // ACCDIS2: HQHELD 31 needs XXXX
    {"02", 28987},             // REGBODY: not listed
    {"2", 28988},              // ABLWELSH: not listed
    {"20060801", 28991},       // DATELEFT: after 20060731
    {"06", 28994},             // LEDEST: not listed
    {"4", 28995},              // RESACT: not listed
    {"12A", 28996},            // UOA: 12 is no code
    {"0000001", 28999},        // TOTSAL: not 9999999
};

class LineState : public PersonRules {
protected:
    static std::string other_line() {
        std::vector<Override> values;
        for (int f = 0; f < 23; ++f) values.push_back({f, kOther[f].value});
        return make_line(values);
    }

    static void run_every_rule() {
        for (int f = 0; f < 23; ++f) {
            run.current_field_index = f;
            record.field_table[f].rule_function();
        }
    }

    // Each field's function on `second` after every function ran on `first`.
    static void expect_own_answers(const std::string& first, const std::string& second, const unsigned (&want)[23]) {
        for (int f = 0; f < 23; ++f) {
            SCOPED_TRACE(record.field_table[f].name);
            load_current_line(first);
            run_every_rule();
            EXPECT_EQ(run_rule(f, second), want[f]);
        }
    }
};

TEST_F(LineState, NoAnswerOfALineLeaksIntoTheNext) {
    unsigned other[23];
    for (int f = 0; f < 23; ++f) other[f] = kOther[f].rule;
    const unsigned base[23] = {};
    expect_own_answers(make_line({}), other_line(), other);
    expect_own_answers(other_line(), make_line({}), base);
}

}  // namespace
