// The line facts and view_is, read from packed words, against the plain text
// comparisons they stand for, on values next to the literals: other lengths,
// one character off, a blank in front or behind.
#include <string>

#include "contract_fixture.h"

namespace contract_test {

TEST_F(ContractRules, LineFactsMatchPlainComparisons) {
    struct Row {
        int field;
        std::vector<const char*> values;
    };
    const std::vector<Row> rows = {
        {RECID, {"71040", "71140", "71940", "7104", "710400", "71041", "81040", " 7104", ""}},
        {TERMS, {"3", "1", "33", "", " ", "#"}},
        {SOBS, {"01", "0", "011", "02", "10", "XX"}},
        {ACT1, {"1", "2A", "2B", "3A", "3B", "3C", "4A", "4B", "4C", "5", "9", "0", "2", "2a", "XX", "X",
                "XXX", "1 ", " 1", "", "11", "2C", "3D", "A", "x"}},
        {ACT2, {"2A", "XX", "X", "XXX", "2B", "0", "", "1A"}},
        {ACT3, {"2A", "XX", "X", "XXX", "3C", "5", ""}},
        {CCENTRE2, {"XX", "X", "XXX", "XY", "05", ""}},
        {CCENTRE3, {"XX", "X", "XXX", "YX", "29", ""}},
        {STARTCON, {"99991231", "9999123", "999912310", "99991230", "99/99/9999", "31/12/9999", ""}},
        {ENDCON, {"99991231", "99991232", "89991231", "9999 231", ""}},
    };
    for (InputType input : {kCommaSeparated, kFixedLength}) {
        for (const Row& row : rows) {
            for (const char* value : row.values) {
                const FLD& fld = record.field_table[row.field];
                // A fixed-length field holds no more than its width.
                if (input == kFixedLength && std::string(value).size() > static_cast<size_t>(fld.width)) continue;
                SCOPED_TRACE(std::string(fld.name) + "=\"" + value + "\"" +
                             (input == kFixedLength ? " fixed" : " comma"));
                RuleCase c{"", row.field, {{row.field, value}}, 0};
                c.input = input;
                // The rule function is only run to load the line.
                run_rule(c);
                const contract::LineFacts& f = contract::line_facts();
                const auto v = [](int i) { return field_value_view(i); };
                EXPECT_EQ(f.terms_3, v(TERMS) == "3");
                EXPECT_EQ(f.recid_71040, v(RECID) == "71040");
                EXPECT_EQ(f.recid_71140, v(RECID) == "71140");
                EXPECT_EQ(f.recid_71940, v(RECID) == "71940");
                EXPECT_EQ(f.any_2a, v(ACT1) == "2A" || v(ACT2) == "2A" || v(ACT3) == "2A");
                EXPECT_EQ(contract::all_acts_listed(), contract::is_listed_act_code(v(ACT1)) &&
                                            contract::is_listed_act_code(v(ACT2)) &&
                                            contract::is_listed_act_code(v(ACT3)));
                EXPECT_EQ(f.act_xx[1], v(ACT2) == "XX");
                EXPECT_EQ(f.act_xx[2], v(ACT3) == "XX");
                EXPECT_EQ(f.centre_xx[1], v(CCENTRE2) == "XX");
                EXPECT_EQ(f.centre_xx[2], v(CCENTRE3) == "XX");
                EXPECT_EQ(f.sobs_01, v(SOBS) == "01");
                EXPECT_EQ(f.startcon_open, v(STARTCON) == "99991231");
                EXPECT_EQ(f.endcon_open, v(ENDCON) == "99991231");
                EXPECT_EQ(contract::view_is(v(row.field), "XX"), v(row.field) == "XX");
                EXPECT_EQ(contract::view_is(v(row.field), "99991231"), v(row.field) == "99991231");
            }
        }
    }
}

// The thirteen listed ACT codes, worked out by hand, and texts next to them.
TEST(ListedActCodes, ExactlyTheThirteen) {
    for (const char* listed : {"1", "2B", "3A", "3B", "3C", "4A", "4B", "5", "6", "7", "8", "9", "XX"})
        EXPECT_TRUE(contract::is_listed_act_code(listed)) << listed;
    for (const char* other : {"", "0", "2", "3", "4", "2A", "2C", "3D", "4C", "X", "XXX", "1 ", " 1", "10", "xx"})
        EXPECT_FALSE(contract::is_listed_act_code(other)) << other;
}

}  // namespace contract_test
