// No answer of one line leaks into the next: every rule function runs on a
// line right after every rule function ran on another line, each way round,
// and gives the answer of its own line.  The second line breaks a rule in
// nearly every field, and its cross-field tests (TERMS "3", RECID "71940",
// an ACT "2A", ENDCON "99991231", SOBS "01" ...) differ from the base line's,
// so a date, number, fact or view kept from the first line shows.
#include <cstring>

#include "contract_fixture.h"

namespace contract_test {

namespace {

// The other line, field by field, and the rule each field's function reports
// for it (no country switch), worked out by hand.
struct Field {
    const char* value;
    unsigned rule;
};
const Field kOther[32] = {
    {"71940", 29017},          // RECID: 71940 without England
    {"0003", 29019},           // INSTID: not listed
    {"0", 29412},              // CAMPID: neither A-Z nor 1-9
    {"X010011234561", 29021},  // STAFFID: one X
    {"C2", 29096},             // CONTID: RECID 71940 needs 1
    {"3", 0},                  // TERMS
    {"2", 29030},              // MOEMP: TERMS 3 needs 3 to 5
    {"7", 29031},              // ACEMPFUN: not listed
    {"000.0", 29035},          // CONFTE: ENDCON 99991231
    {"9", 29037},              // TCHWLH: not listed
    {"03", 29040},             // GRADE: not listed
    {"1", 29092},              // SMPH: TERMS 3 needs X
    {"01", 0},                 // SOBS
    {"100.0", 29045},          // PSCAG: SOBS 01 needs SSOBS 01
    {"02", 29048},             // SSOBS: SOBS 01 needs 01
    {"I10", 29093},            // SPOINT: SALREF is no XXXXXXX
    {"0025000", 29099},        // SALREF: SPOINT is no XXX
    {"5", 29053},              // NHSCON: not listed
    {"03", 29055},             // NHSCONGR: not listed
    {"02", 29057},             // HSPEC: not listed
    {"ABCD", 29059},           // HEIJOINT: not listed
    {"20070101", 29061},       // STARTCON: after 31/07/2006
    {"99991231", 0},           // ENDCON
    {" 5", 29064},             // ACT1: listed, but not left justified
    {"07", 29065},             // CCENTRE1: not listed
    {"000.0", 29067},          // CCPROP1: below 000.1
    {"2A", 0},                 // ACT2
    {"XX", 29072},             // CCENTRE2: ACT2 is no XX
    {"050.0", 29074},          // CCPROP2: CCENTRE2 XX needs XXXXX
    {"9", 29076},              // ACT3: not listed
    {"05", 0},                 // CCENTRE3
    {"XXXXX", 29083},          // CCPROP3: CCENTRE3 is no XX
};

RuleCase other_line(InputType input) {
    RuleCase c{"other", 0, {}, 0};
    for (int f = 0; f < 32; ++f) c.set.push_back({f, kOther[f].value});
    c.input = input;
    return c;
}

RuleCase base_line(InputType input) {
    RuleCase c{"base", 0, {}, 0};
    c.input = input;
    return c;
}

}  // namespace

class LineState : public ContractRules {
protected:
    // How a line is cut: by its splitter, or, for fixed length, as the line
    // loop cuts it (a plain line by the prepared layout, which keeps which
    // fields its last cut trimmed; a shorter one the general way).
    enum class Cut { splitter, line_loop };

    static void load(const RuleCase& c, Cut cut, size_t cut_to = std::string::npos) {
        if (cut == Cut::splitter) {
            run_rule(c);  // sets the switches and loads the line with its splitter
            return;
        }
        settings.input_type = kFixedLength;
        const std::string line = build_line(c).substr(0, cut_to);
        std::memset(run.line_buffer, 0, sizeof run.line_buffer);
        std::memcpy(run.line_buffer, line.data(), line.size());
        run.line_length = static_cast<int32_t>(line.size());
        start_line();
        count_full_plain_fields(run.line_buffer);
    }

    static void run_every_rule() {
        for (int f = 0; f < 32; ++f) {
            run.current_field_index = f;
            record.field_table[f].rule_function();
        }
    }

    // Each field's function on `second` after every function ran on `first`
    // (cut to `first_length` characters).
    static void expect_own_answers(const RuleCase& first, const RuleCase& second, const unsigned (&want)[32],
                                   Cut cut, size_t first_length = std::string::npos) {
        for (int f = 0; f < 32; ++f) {
            SCOPED_TRACE(record.field_table[f].name);
            load(first, cut, first_length);
            run_every_rule();
            load(second, cut);
            run.current_field_index = f;
            EXPECT_EQ(record.field_table[f].rule_function(), want[f]);
        }
    }

    static void expect_no_leaks(InputType input, Cut cut, size_t first_length = std::string::npos) {
        unsigned other[32];
        for (int f = 0; f < 32; ++f) other[f] = kOther[f].rule;
        const unsigned base[32] = {};
        expect_own_answers(base_line(input), other_line(input), other, cut, first_length);
        expect_own_answers(other_line(input), base_line(input), base, cut, first_length);
    }
};

TEST_F(LineState, NoAnswerOfALineLeaksIntoTheNext) {
    {
        SCOPED_TRACE("comma separated");
        expect_no_leaks(kCommaSeparated, Cut::splitter);
    }
    {
        SCOPED_TRACE("fixed length");
        expect_no_leaks(kFixedLength, Cut::splitter);
    }
    run_rule(base_line(kFixedLength));  // the fixed positions, as compiled
    prepare_fixed_layout();
    {
        SCOPED_TRACE("fixed length, as the line loop cuts them");
        expect_no_leaks(kFixedLength, Cut::line_loop);
    }
    {
        // A line shorter than the record, which the line loop cuts the
        // general way, before a whole one, which it cuts by the layout.
        SCOPED_TRACE("fixed length, as the line loop cuts them, after a short line");
        expect_own_answers(base_line(kFixedLength), other_line(kFixedLength),
                           {29017, 29019, 29412, 29021, 29096, 0,     29030, 29031, 29035, 29037, 29040,
                            29092, 0,     29045, 29048, 29093, 29099, 29053, 29055, 29057, 29059, 29061,
                            0,     29064, 29065, 29067, 0,     29072, 29074, 29076, 0,     29083},
                           Cut::line_loop, 124);
    }
}

}  // namespace contract_test
