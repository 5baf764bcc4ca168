// Person rules of BIRTHDTE, GENDER, NATION and DISABLED.
#include "person_fixture.h"

namespace {

TEST_F(PersonRules, birthdte) {
    check_cases(kBirthdte, {
        {"r29011_19010101_passes", {{kBirthdte, "19010101"}}, 0, {}, {}},
        {"r29011_19150731_not_after", {{kBirthdte, "19150731"}}, 29011, {}, {}},
        {"r29011_19150801_after", {{kBirthdte, "19150801"}}, 0, {}, {}},
        {"r29010_19900801_not_before", {{kBirthdte, "19900801"}}, 29010, {}, {}},
        {"r29010_19900731_before", {{kBirthdte, "19900731"}}, 0, {}, {}},
        {"r29009_99991231_passes", {{kBirthdte, "99991231"}}, 0, {}, {}},
        {"r29009_special_99999999_is_31_12_9999", {{kBirthdte, "99999999"}}, 0, {}, {}},
        {"r29009_written_31_12_9999_passes", {{kBirthdte, "31/12/9999"}}, 0, {}, {}},
        {"r29009_1_1_1950_not_yyyymmdd", {{kBirthdte, "1/1/1950"}}, 29009, {}, {}},
        {"r29009_impossible_date", {{kBirthdte, "19500230"}}, 29009, {}, {}},
        // With 29009 ignored the empty date text is earlier than every date:
        // it is before 01/08/1990 but not after 31/07/1915.
        {"r29011_not_a_date_when_29009_ignored", {{kBirthdte, "abc"}}, 29011, {}, {29009}},
    });
}

TEST_F(PersonRules, coded_fields) {
    check_cases(kGender, {
        {"r29012_not_listed", {{kGender, "3"}}, 29012, {}, {}},
        {"r29012_empty", {{kGender, ""}}, 29012, {}, {}},
    });
    check_cases(kNation, {
        {"r29013_listed_but_excluded_5826", {{kNation, "5826"}}, 29013, {}, {}},
        {"r29013_not_listed", {{kNation, "1234"}}, 29013, {}, {}},
        {"r29013_ignored", {{kNation, "5826"}}, 0, {}, {29013}},
    });
    check_cases(kDisabled, {
        {"r28975_not_listed", {{kDisabled, "9"}}, 28975, {}, {}},
    });
}

}  // namespace
