// Rule cases of STARTCON and ENDCON.
#include "contract_fixture.h"

namespace contract_test {

// Checks the rules of the two contract dates on lines built from kBase, where RECID is 71040,
// STARTCON 20000101 and ENDCON 20060731. Each case calls one field's rule function and expects the
// first broken rule that is not ignored. A later rule is therefore reached either with a value
// that passes the earlier ones or by listing those as ignored. RECID, TERMS and the other date
// appear among the overrides because some rules depend on them.
TEST_F(ContractRules, Startcon) {
    // RECID decides whether the open date is wanted: 99991231 breaks 29101 with 71040 and passes
    // with 71140, while with 71940 anything else breaks 29097, even the base date. Those two rules
    // look at the text as written, so 31/12/9999 passes 29060 as a date but does not count as
    // 99991231: it breaks 29097 with 71940 and escapes 29101 with 71040. Other separated dates
    // break 29060, so the cases that compare them ignore that rule; 1-8-2006 then lies one day
    // past the limit and gives 29061.
    check_cases({
        {"r29061_20060731", STARTCON, {{STARTCON, "20060731"}}, 0},
        {"r29061_20060801", STARTCON, {{STARTCON, "20060801"}}, 29061, {}, {}, kCommaSeparated,
         "The date in this field must be <= 20060731."},
        {"r29060_20060230", STARTCON, {{STARTCON, "20060230"}}, 29060},
        {"r29060_seven_digits", STARTCON, {{STARTCON, "2006073"}}, 29060},
        {"r29060_separated_date", STARTCON, {{STARTCON, "31/07/2006"}}, 29060},
        {"r29060_empty", STARTCON, {{STARTCON, ""}}, 29060},
        {"r29060_before_1900", STARTCON, {{STARTCON, "18991231"}}, 29060},
        {"r29101_open_with_71040", STARTCON, {{STARTCON, "99991231"}}, 29101},
        {"r29101_open_with_71140", STARTCON, {{RECID, "71140"}, {STARTCON, "99991231"}}, 0},
        {"r29097_separated_open_with_71940", STARTCON,
         {{RECID, "71940"}, {STARTCON, "31/12/9999"}}, 29097},
        {"r29097_dashes_open_with_71940", STARTCON, {{RECID, "71940"}, {STARTCON, "31-12-9999"}},
         29097},
        {"r29101_separated_open_with_71040", STARTCON, {{STARTCON, "31/12/9999"}}, 0},
        {"r29097_open_with_71940", STARTCON, {{RECID, "71940"}, {STARTCON, "99991231"}}, 0},
        {"r29097_date_with_71940", STARTCON, {{RECID, "71940"}}, 29097},
        // The special date counts as 31 December 9999.
        {"r29061_special_date", STARTCON, {{STARTCON, "99999999"}}, 0},
        {"r29060_special_date_separated", STARTCON, {{STARTCON, "99/99/9999"}}, 0},
        // With 29060 ignored, an invalid date has the empty date text, which
        // is after no date.
        {"r29060_ignored_invalid_date", STARTCON, {{STARTCON, "20069999"}}, 0, {}, {29060}},
        {"r29060_ignored_separated_late_date", STARTCON, {{STARTCON, "01/08/2006"}}, 29061, {},
         {29060}},
        {"r29061_ignored_goes_on_to_29097", STARTCON, {{RECID, "71940"}, {STARTCON, "20060801"}},
         29097, {}, {29061}},
        // Dates compared in every form, either side of 31/07/2006 and 31/12/9999.
        {"r29061_20070101", STARTCON, {{STARTCON, "20070101"}}, 29061},
        {"r29061_19000101", STARTCON, {{STARTCON, "19000101"}}, 0},
        {"r29061_separated_census_day", STARTCON, {{STARTCON, "31/07/2006"}}, 0, {}, {29060}},
        {"r29061_short_form_day_after", STARTCON, {{STARTCON, "1-8-2006"}}, 29061, {}, {29060}},
        {"r29061_day_before_open", STARTCON, {{STARTCON, "30/12/9999"}}, 29061, {}, {29060}},
        {"r29060_ignored_day_99_only", STARTCON, {{STARTCON, "99/12/9999"}}, 0, {}, {29060}},
        // Eight digits are read at once: the calendar tests on them.
        {"r29060_leap_day_2004", STARTCON, {{STARTCON, "20040229"}}, 0},
        {"r29060_leap_day_2000", STARTCON, {{STARTCON, "20000229"}}, 0},
        {"r29060_no_leap_day_1900", STARTCON, {{STARTCON, "19000229"}}, 29060},
        {"r29060_no_leap_day_2005", STARTCON, {{STARTCON, "20050229"}}, 29060},
        {"r29060_month_13", STARTCON, {{STARTCON, "20061301"}}, 29060},
        {"r29060_month_0", STARTCON, {{STARTCON, "20060001"}}, 29060},
        {"r29060_day_0", STARTCON, {{STARTCON, "20060400"}}, 29060},
        {"r29060_april_31", STARTCON, {{STARTCON, "20060431"}}, 29060},
        {"r29060_day_99_month_12", STARTCON, {{STARTCON, "99991299"}}, 29060},
        {"r29060_zeros", STARTCON, {{STARTCON, "00000000"}}, 29060},
        {"r29061_open_fixed_length", STARTCON, {{STARTCON, "99991231"}, {RECID, "71140"}}, 0, {}, {},
         kFixedLength},
        {"r29061_late_fixed_length", STARTCON, {{STARTCON, "20060801"}}, 29061, {}, {}, kFixedLength},
        {"r29060_short_fixed_length", STARTCON, {{STARTCON, "2006073"}}, 29060, {}, {}, kFixedLength},
    });
}

// The form and latest-date rules mirror those of STARTCON, but ENDCON is also compared with
// STARTCON, so several cases override both dates. The rule on the order of the dates is reported
// before the one tied to RECID 71940.
TEST_F(ContractRules, Endcon) {
    // An end of 20050101 before a start of 20050201 breaks 29089; equal dates pass, and TERMS 3 or
    // an open STARTCON lifts the rule. With 71940 the base end 20060731 breaks 29098, and so does
    // 31/12/9999, because only the text 99991231 satisfies it. The case named r29089_before_29098
    // breaks both rules at once and pins which one is returned.
    check_cases({
        {"r29063_20060801", ENDCON, {{ENDCON, "20060801"}}, 29063},
        {"r29062_separated_date", ENDCON, {{ENDCON, "31/07/2006"}}, 29062, {}, {},
         kCommaSeparated, "This field must contain a date in the format YYYYMMDD, or be 99991231."},
        {"r29062_open", ENDCON, {{ENDCON, "99991231"}}, 0},
        {"r29089_before_start", ENDCON, {{ENDCON, "20050101"}, {STARTCON, "20050201"}}, 29089},
        {"r29089_terms_3", ENDCON, {{ENDCON, "20050101"}, {STARTCON, "20050201"}, {TERMS, "3"}}, 0},
        {"r29089_start_open", ENDCON, {{ENDCON, "20050101"}, {STARTCON, "99991231"}}, 0},
        {"r29089_equal", ENDCON, {{ENDCON, "20050201"}, {STARTCON, "20050201"}}, 0},
        // A negative STARTCON is greater than every date.
        {"r29089_start_negative", ENDCON, {{ENDCON, "20050101"}, {STARTCON, "-1"}}, 29089},
        {"r29098_71940", ENDCON, {{RECID, "71940"}}, 29098},
        {"r29098_71940_open", ENDCON, {{RECID, "71940"}, {ENDCON, "99991231"}}, 0},
        {"r29098_71940_separated_open", ENDCON,
         {{RECID, "71940"}, {ENDCON, "31/12/9999"}, {STARTCON, "99991231"}}, 29098},
        {"r29089_before_29098", ENDCON,
         {{RECID, "71940"}, {ENDCON, "20050101"}, {STARTCON, "20050201"}}, 29089},
        {"r29063_special_date", ENDCON, {{ENDCON, "99999999"}}, 0},
    });
}

}  // namespace contract_test
