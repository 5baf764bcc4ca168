// Person rules of BIRTHDTE, GENDER, NATION and DISABLED.
#include "person_fixture.h"

namespace {

// Each row changes only BIRTHDTE. Both limits are tested a day apart: 19150731 is reported and
// 19150801 passes, 19900801 is reported and 19900731 passes. 19010101 and 99991231 lie outside
// those limits and must still pass.
TEST_F(PersonRules, birthdte) {
    check_cases(BIRTHDTE, {
        {"r29011_19010101_passes", {{BIRTHDTE, "19010101"}}, 0, {}, {}},
        {"r29011_19150731_not_after", {{BIRTHDTE, "19150731"}}, 29011, {}, {}},
        {"r29011_19150801_after", {{BIRTHDTE, "19150801"}}, 0, {}, {}},
        {"r29010_19900801_not_before", {{BIRTHDTE, "19900801"}}, 29010, {}, {}},
        {"r29010_19900731_before", {{BIRTHDTE, "19900731"}}, 0, {}, {}},
        {"r29009_99991231_passes", {{BIRTHDTE, "99991231"}}, 0, {}, {}},
        {"r29009_special_99999999_is_31_12_9999", {{BIRTHDTE, "99999999"}}, 0, {}, {}},
        {"r29009_written_31_12_9999_passes", {{BIRTHDTE, "31/12/9999"}}, 0, {}, {}},
        {"r29009_1_1_1950_not_yyyymmdd", {{BIRTHDTE, "1/1/1950"}}, 29009, {}, {}},
        {"r29009_impossible_date", {{BIRTHDTE, "19500230"}}, 29009, {}, {}},
        // With 29009 ignored the empty date text is earlier than every date:
        // it is before 01/08/1990 but not after 31/07/1915.
        {"r29011_not_a_date_when_29009_ignored", {{BIRTHDTE, "abc"}}, 29011, {}, {29009}},
    });
}

TEST_F(PersonRules, coded_fields) {
    check_cases(GENDER, {
        {"r29012_not_listed", {{GENDER, "3"}}, 29012, {}, {}},
        {"r29012_empty", {{GENDER, ""}}, 29012, {}, {}},
    });
    // The fixture puts 5826 in the valid entries of NATION, so the first row can be reported only
    // through the exclusion, the second only through the missing entry. With 29013 ignored,
    // check_cases also expects severity 0.
    check_cases(NATION, {
        {"r29013_listed_but_excluded_5826", {{NATION, "5826"}}, 29013, {}, {}},
        {"r29013_not_listed", {{NATION, "1234"}}, 29013, {}, {}},
        {"r29013_ignored", {{NATION, "5826"}}, 0, {}, {29013}},
    });
    // The fixture lists just "1" for DISABLED.
    check_cases(DISABLED, {
        {"r28975_not_listed", {{DISABLED, "9"}}, 28975, {}, {}},
    });
}

}  // namespace
