// Person rules of DATEFHEI, PREVEMP, PREVHEI, HQHELD, ACCDIS1, ACCDIS2 and
// REGBODY.
#include "person_fixture.h"

namespace {

// A row gives its name, the values that replace fields of the valid base line, the rule number
// expected (0 for a pass), the country switches and the ignored rules. Values not listed come from
// the base line, so a bare BIRTHDTE row still has DATEFHEI 19900101, and the 28978 rows compare
// with the base BIRTHDTE 19600101.
TEST_F(PersonRules, datefhei) {
    // 20060731 is the last day that passes. An open BIRTHDTE (99991231 or 99999999) switches 28978
    // off, though 19900101 is less than it. With 28976 ignored, "abc" goes on to 28978, because a
    // value that is no date counts as earlier than any real one.
    check_cases(DATEFHEI, {
        {"r28977_20060731_passes", {{DATEFHEI, "20060731"}}, 0, {}, {}},
        {"r28977_20060801", {{DATEFHEI, "20060801"}}, 28977, {}, {}},
        {"r28977_99991231_passes", {{DATEFHEI, "99991231"}}, 0, {}, {}},
        {"r28976_not_yyyymmdd", {{DATEFHEI, "1/1/1990"}}, 28976, {}, {}},
        {"r28976_written_31_12_9999_passes", {{DATEFHEI, "31/12/9999"}}, 0, {}, {}},
        {"r28978_equal_to_birthdte", {{DATEFHEI, "19600101"}}, 28978, {}, {}},
        {"r28978_before_birthdte", {{DATEFHEI, "19591231"}}, 28978, {}, {}},
        {"r28978_day_after_birthdte", {{DATEFHEI, "19600102"}}, 0, {}, {}},
        {"r28978_birthdte_open", {{BIRTHDTE, "99991231"}}, 0, {}, {}},
        {"r28978_birthdte_special_99999999", {{BIRTHDTE, "99999999"}}, 0, {}, {}},
        // Numbers are signed: -1 is less than 19900101.
        {"r28978_negative_birthdte_is_less", {{BIRTHDTE, "-1"}}, 0, {}, {}},
        {"r28978_after_ignored_28976", {{DATEFHEI, "abc"}}, 28978, {}, {28976}},
    });
}

// PREVEMP "05" with PREVHEI "1001" breaks both fields' rules: PREVEMP reports 29000 and PREVHEI
// 29001. A change to the codes that need XXXX has to be made on both sides.
TEST_F(PersonRules, prevemp_and_prevhei) {
    check_cases(PREVEMP, {
        {"r28979_not_listed", {{PREVEMP, "99"}}, 28979, {}, {}},
        {"r29000_prevhei_set_05", {{PREVEMP, "05"}, {PREVHEI, "1001"}}, 29000, {}, {}},
        {"r29000_prevhei_set_21", {{PREVEMP, "21"}, {PREVHEI, "1001"}}, 0, {}, {}},
        {"r29000_prevhei_xxxx_05", {{PREVEMP, "05"}}, 0, {}, {}},
    });
    // 29001 reads PREVEMP as raw text, so "99" counts although PREVEMP's own rule rejects it as
    // not listed. "5" is not "05" and "xx" is not "XX", so neither calls for XXXX.
    check_cases(PREVHEI, {
        {"r28980_4001_unlisted_passes", {{PREVHEI, "4001"}}, 0, {}, {}},
        {"r28980_not_listed", {{PREVHEI, "9999"}}, 28980, {}, {}},
        {"r29001_prevemp_05", {{PREVEMP, "05"}, {PREVHEI, "1001"}}, 29001, {}, {}},
        {"r29001_prevemp_xx", {{PREVEMP, "XX"}, {PREVHEI, "4001"}}, 29001, {}, {}},
        {"r29001_prevemp_99", {{PREVEMP, "99"}, {PREVHEI, "1001"}}, 29001, {}, {}},
        {"r29001_prevemp_16_not_in_list", {{PREVEMP, "16"}, {PREVHEI, "1001"}}, 0, {}, {}},
        {"r29001_prevemp_5_one_character", {{PREVEMP, "5"}, {PREVHEI, "1001"}}, 0, {}, {}},
        {"r29001_prevemp_05_xxxx", {{PREVEMP, "05"}}, 0, {}, {}},
        // The edges of 02 to 15, and a lower-case xx.
        {"r29001_prevemp_02", {{PREVEMP, "02"}, {PREVHEI, "1001"}}, 29001, {}, {}},
        {"r29001_prevemp_15", {{PREVEMP, "15"}, {PREVHEI, "1001"}}, 29001, {}, {}},
        {"r29001_prevemp_01", {{PREVEMP, "01"}, {PREVHEI, "1001"}}, 0, {}, {}},
        {"r29001_prevemp_lower_xx", {{PREVEMP, "xx"}, {PREVHEI, "1001"}}, 0, {}, {}},
    });
}

TEST_F(PersonRules, hqheld_accdis_regbody) {
    check_cases(HQHELD, {
        {"r28981_not_listed", {{HQHELD, "12"}}, 28981, {}, {}},
    });
    // HQHELD 31, 97, 99 and XX call for XXXX here, while the neighbours 30, 33 and 96 do not. The
    // test needs exactly two digits: "031" has the value 31 and still passes.
    check_cases(ACCDIS1, {
        {"r28982_not_a_subjcode", {{ACCDIS1, "ABCD"}}, 28982, {}, {}},
        {"r28982_xxxx_passes", {{ACCDIS1, "XXXX"}, {HQHELD, "31"}}, 0, {}, {}},
        {"r28983_hqheld_31", {{HQHELD, "31"}}, 28983, {}, {}},
        {"r28983_hqheld_xx", {{HQHELD, "XX"}}, 28983, {}, {}},
        {"r28983_hqheld_33", {{HQHELD, "33"}}, 0, {}, {}},
        {"r28983_hqheld_97", {{HQHELD, "97"}}, 28983, {}, {}},
        {"r28983_hqheld_99", {{HQHELD, "99"}}, 28983, {}, {}},
        {"r28983_hqheld_96", {{HQHELD, "96"}}, 0, {}, {}},
        {"r28983_hqheld_30", {{HQHELD, "30"}}, 0, {}, {}},
        {"r28983_hqheld_lower_xx", {{HQHELD, "xx"}}, 0, {}, {}},
        {"r28983_hqheld_031", {{HQHELD, "031"}}, 0, {}, {}},
    });
    // Only the first broken rule is reported, so these rows fix the order. ABCD under HQHELD 31
    // with ACCDIS1 XXXX gives 28984; a listed code in the same place gives 28985, although HQHELD
    // 31 alone would give 28986.
    check_cases(ACCDIS2, {
        {"r28984_before_28985_and_28986", {{ACCDIS1, "XXXX"}, {ACCDIS2, "ABCD"}, {HQHELD, "31"}},
         28984, {}, {}},
        {"r28985_accdis1_xxxx", {{ACCDIS1, "XXXX"}, {HQHELD, "31"}}, 28985, {}, {}},
        {"r28986_hqheld_32", {{HQHELD, "32"}}, 28986, {}, {}},
        {"r28986_xxxx_passes", {{ACCDIS2, "XXXX"}, {HQHELD, "97"}}, 0, {}, {}},
    });
    check_cases(REGBODY, {
        {"r28987_not_listed", {{REGBODY, "99"}}, 28987, {}, {}},
    });
}

}  // namespace
