// The base line of the fixture breaks no contract rule, in comma-separated
// and in fixed-length input; and the institution code table holds the codes
// the STAFFID rule looks up.
#include "contract_fixture.h"
#include "engine/checks/checks.h"

namespace contract_test {

TEST_F(ContractRules, BaseLinePassesEveryField) {
    for (InputType input : {kCommaSeparated, kFixedLength}) {
        for (int f = 0; f < 32; ++f) {
            RuleCase c{record.field_table[f].name, f, {}, 0};
            c.input = input;
            SCOPED_TRACE(input == kFixedLength ? "fixed length" : "comma separated");
            check_cases({c});
        }
    }
}

TEST(InstitutionCodeTable, HoldsTheListedCodes) {
    struct Code {
        const char* code;
        int listed;
    };
    const Code codes[] = {{"1001", 1}, {"1002", 1}, {"1004", 1}, {"1005", 0}, {"1006", 1},
                          {"1093", 0}, {"1130", 0}, {"1166", 0}, {"1167", 1}, {"1208", 1},
                          {"1209", 0}, {"3000", 0}, {"3001", 1}, {"1000", 0}, {"100", 0},
                          {"", 0}};
    for (const Code& c : codes) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(in_code_table(c.code, institution_code_table), c.listed);
    }
    // "1001" twice, 203 codes from 1002 to 1208, then "3001": 206 slots.
    int n = 0;
    while (institution_code_table.slots[n][0] != 0) ++n;
    EXPECT_EQ(n, 206);
    EXPECT_STREQ(institution_code_table.slots[0], "1001");
    EXPECT_STREQ(institution_code_table.slots[1], "1001");
    EXPECT_STREQ(institution_code_table.slots[205], "3001");
}

}  // namespace contract_test
