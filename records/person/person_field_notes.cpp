// What each field of the person record holds, one sentence per field in field
// order, for the record reference (tools/record_reference.cpp).  The
// sentences sum up the field's rules; the rule table gives them in full.
#include <iterator>

extern const char* const person_field_notes[];

// ORDER FIELDS: one text per field, in field order.
const char* const person_field_notes[] = {
    /*  1 RECID    */ "The record type code: 71030.",
    /*  2 INSTID   */ "The institution identifier: a current institution listed in 71030va.csv.",
    /*  3 STAFFID  */ "The staff identifier, 13 characters: characters 1-2 digits or XX, 3-6 an "
                      "institution identifier plus 1000 (or 00 and two digits), 7-12 digits, 13 a "
                      "check digit; not all zeros.",
    /*  4 BIRTHDTE */ "The date of birth, YYYYMMDD, after 19150731 and before 19900801, or 19010101 "
                      "or 99991231.",
    /*  5 GENDER   */ "A code listed in 71030va.csv.",
    /*  6 NATION   */ "A four-character code listed in 71030va.csv, other than 5826, 6826, 7826 and "
                      "8826.",
    /*  7 ETHNIC   */ "A two-character code listed in 71030va.csv; not 14 in England, Wales or "
                      "Scotland, not 13 in England, Wales or Northern Ireland.",
    /*  8 NATID1   */ "A code listed in 71030va.csv; X in England, Scotland or Northern Ireland, not X "
                      "in Wales, and not X, R or U when NATID2 is B, E, I, O, S or W.",
    /*  9 NATID2   */ "A code listed in 71030va.csv; X unless the institution is Welsh (-g3), and X "
                      "when NATID1 is X, R or U.",
    /* 10 DISABLED */ "A code listed in 71030va.csv.",
    /* 11 DATEFHEI */ "A date, YYYYMMDD, before 20060801 and after BIRTHDTE, or 99991231.",
    /* 12 PREVEMP  */ "A two-character code listed in 71030va.csv; 01 or 21 unless PREVHEI is XXXX.",
    /* 13 PREVHEI  */ "A four-character code listed in 71030va.csv, or XXXX or 4001; XXXX when "
                      "PREVEMP is 02-15, 99 or XX.",
    /* 14 HQHELD   */ "A two-character code listed in 71030va.csv.",
    /* 15 ACCDIS1  */ "A SUBJCODE listed in subjcode.csv, or XXXX, which it must be when HQHELD is 31, "
                      "32, 97, 98, 99 or XX.",
    /* 16 ACCDIS2  */ "A SUBJCODE listed in subjcode.csv, or XXXX, which it must be when ACCDIS1 is "
                      "XXXX or HQHELD is 31, 32, 97, 98, 99 or XX.",
    /* 17 REGBODY  */ "A two-character code listed in 71030va.csv.",
    /* 18 ABLWELSH */ "A code listed in 71030va.csv; X in England, Scotland or Northern Ireland.",
    /* 19 DATELEFT */ "A date, YYYYMMDD, from 20040731 to 20060731 and not before DATEFHEI, or "
                      "99991231 (not when LEDEST is 01-15, 21, 22, 31 or 99).",
    /* 20 LEDEST   */ "A two-character code listed in 71030va.csv.",
    /* 21 RESACT   */ "A code listed in 71030va.csv.",
    /* 22 UOA      */ "Two characters 01-11, 13-69 or 99 and a letter, or XXX (not when RESACT is 1 "
                      "or 2).",
    /* 23 TOTSAL   */ "Always 9999999.",
};

static_assert(std::size(person_field_notes) == 23);
