// The listed ACT codes, worked out by hand, and texts next to them.
#include "contract_fixture.h"

namespace contract_test {

TEST(ListedActCodes, ExactlyTheThirteen) {
    for (const char* listed : {"1", "2B", "3A", "3B", "3C", "4A", "4B", "5", "6", "7", "8", "9", "XX"})
        EXPECT_TRUE(in_code_table(listed, listed_act_codes)) << listed;
    for (const char* other : {"", "0", "2", "3", "4", "2A", "2C", "3D", "4C", "X", "XXX", "1 ", " 1", "10", "xx"})
        EXPECT_FALSE(in_code_table(other, listed_act_codes)) << other;
}

}  // namespace contract_test
