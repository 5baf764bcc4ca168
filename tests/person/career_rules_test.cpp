// Person rules of DATEFHEI, PREVEMP, PREVHEI, HQHELD, ACCDIS1, ACCDIS2 and
// REGBODY.
#include "person_fixture.h"

namespace {

TEST_F(PersonRules, datefhei) {
    check_cases(kDatefhei, {
        {"r28977_20060731_passes", {{kDatefhei, "20060731"}}, 0, {}, {}},
        {"r28977_20060801", {{kDatefhei, "20060801"}}, 28977, {}, {}},
        {"r28977_99991231_passes", {{kDatefhei, "99991231"}}, 0, {}, {}},
        {"r28976_not_yyyymmdd", {{kDatefhei, "1/1/1990"}}, 28976, {}, {}},
        {"r28976_written_31_12_9999_passes", {{kDatefhei, "31/12/9999"}}, 0, {}, {}},
        {"r28978_equal_to_birthdte", {{kDatefhei, "19600101"}}, 28978, {}, {}},
        {"r28978_before_birthdte", {{kDatefhei, "19591231"}}, 28978, {}, {}},
        {"r28978_day_after_birthdte", {{kDatefhei, "19600102"}}, 0, {}, {}},
        {"r28978_birthdte_open", {{kBirthdte, "99991231"}}, 0, {}, {}},
        {"r28978_birthdte_special_99999999", {{kBirthdte, "99999999"}}, 0, {}, {}},
        // Numbers are signed: -1 is less than 19900101.
        {"r28978_negative_birthdte_is_less", {{kBirthdte, "-1"}}, 0, {}, {}},
        {"r28978_after_ignored_28976", {{kDatefhei, "abc"}}, 28978, {}, {28976}},
    });
}

TEST_F(PersonRules, prevemp_and_prevhei) {
    check_cases(kPrevemp, {
        {"r28979_not_listed", {{kPrevemp, "99"}}, 28979, {}, {}},
        {"r29000_prevhei_set_05", {{kPrevemp, "05"}, {kPrevhei, "1001"}}, 29000, {}, {}},
        {"r29000_prevhei_set_21", {{kPrevemp, "21"}, {kPrevhei, "1001"}}, 0, {}, {}},
        {"r29000_prevhei_xxxx_05", {{kPrevemp, "05"}}, 0, {}, {}},
    });
    check_cases(kPrevhei, {
        {"r28980_4001_unlisted_passes", {{kPrevhei, "4001"}}, 0, {}, {}},
        {"r28980_not_listed", {{kPrevhei, "9999"}}, 28980, {}, {}},
        {"r29001_prevemp_05", {{kPrevemp, "05"}, {kPrevhei, "1001"}}, 29001, {}, {}},
        {"r29001_prevemp_xx", {{kPrevemp, "XX"}, {kPrevhei, "4001"}}, 29001, {}, {}},
        {"r29001_prevemp_99", {{kPrevemp, "99"}, {kPrevhei, "1001"}}, 29001, {}, {}},
        {"r29001_prevemp_16_not_in_list", {{kPrevemp, "16"}, {kPrevhei, "1001"}}, 0, {}, {}},
        {"r29001_prevemp_5_one_character", {{kPrevemp, "5"}, {kPrevhei, "1001"}}, 0, {}, {}},
        {"r29001_prevemp_05_xxxx", {{kPrevemp, "05"}}, 0, {}, {}},
        // The edges of 02 to 15, and a lower-case xx.
        {"r29001_prevemp_02", {{kPrevemp, "02"}, {kPrevhei, "1001"}}, 29001, {}, {}},
        {"r29001_prevemp_15", {{kPrevemp, "15"}, {kPrevhei, "1001"}}, 29001, {}, {}},
        {"r29001_prevemp_01", {{kPrevemp, "01"}, {kPrevhei, "1001"}}, 0, {}, {}},
        {"r29001_prevemp_lower_xx", {{kPrevemp, "xx"}, {kPrevhei, "1001"}}, 0, {}, {}},
    });
}

TEST_F(PersonRules, hqheld_accdis_regbody) {
    check_cases(kHqheld, {
        {"r28981_not_listed", {{kHqheld, "12"}}, 28981, {}, {}},
    });
    check_cases(kAccdis1, {
        {"r28982_not_a_subjcode", {{kAccdis1, "ABCD"}}, 28982, {}, {}},
        {"r28982_xxxx_passes", {{kAccdis1, "XXXX"}, {kHqheld, "31"}}, 0, {}, {}},
        {"r28983_hqheld_31", {{kHqheld, "31"}}, 28983, {}, {}},
        {"r28983_hqheld_xx", {{kHqheld, "XX"}}, 28983, {}, {}},
        {"r28983_hqheld_33", {{kHqheld, "33"}}, 0, {}, {}},
        {"r28983_hqheld_97", {{kHqheld, "97"}}, 28983, {}, {}},
        {"r28983_hqheld_99", {{kHqheld, "99"}}, 28983, {}, {}},
        {"r28983_hqheld_96", {{kHqheld, "96"}}, 0, {}, {}},
        {"r28983_hqheld_30", {{kHqheld, "30"}}, 0, {}, {}},
        {"r28983_hqheld_lower_xx", {{kHqheld, "xx"}}, 0, {}, {}},
        {"r28983_hqheld_031", {{kHqheld, "031"}}, 0, {}, {}},
    });
    check_cases(kAccdis2, {
        {"r28984_before_28985_and_28986", {{kAccdis1, "XXXX"}, {kAccdis2, "ABCD"}, {kHqheld, "31"}},
         28984, {}, {}},
        {"r28985_accdis1_xxxx", {{kAccdis1, "XXXX"}, {kHqheld, "31"}}, 28985, {}, {}},
        {"r28986_hqheld_32", {{kHqheld, "32"}}, 28986, {}, {}},
        {"r28986_xxxx_passes", {{kAccdis2, "XXXX"}, {kHqheld, "97"}}, 0, {}, {}},
    });
    check_cases(kRegbody, {
        {"r28987_not_listed", {{kRegbody, "99"}}, 28987, {}, {}},
    });
}

}  // namespace
