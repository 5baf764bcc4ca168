// What each field of the person record holds, one sentence per field in field
// order, for the record reference (tools/record_reference.cpp), with the code
// tables the sentences name in braces and an example value of each field.
// The sentences say what the field's rules accept; the rule table gives the
// rules in full.  A note that says "a code listed in 71030va.csv" is for a
// field whose rules test the valid entries, and the reference lists those
// codes.
#include <iterator>

#include "person.h"
#include "records/common/field_notes.h"

extern const char* const person_field_notes[];
extern const FieldNoteTerm person_note_terms[];
extern const char* const person_field_examples[];

// ORDER FIELDS: one text per field, in field order.
const char* const person_field_notes[] = {
    /*  1 RECID    */ "The record type code: 71030.",
    /*  2 INSTID   */ "The institution identifier: a code listed in 71030va.csv.",
    /*  3 STAFFID  */ "The staff identifier, 13 characters: characters 1 and 2 both digits or both X; "
                      "3 to 6 an institution identifier plus 1000 ({institution codes}), or 00 and "
                      "two digits; 7 to 12 digits; 13 the check digit (characters 1 to 12 weighted "
                      "1, 3, 7, 9, 1, 3, 7, 9, 1, 3, 7, 9, an X counting 0: 0 when the weighted sum "
                      "ends in 0, else 10 less its last digit); not 0000000000000.",
    /*  4 BIRTHDTE */ "The date of birth: a date YYYYMMDD after 19150731 and before 19900801, or "
                      "19010101, or 99991231.",
    /*  5 GENDER   */ "A code listed in 71030va.csv.",
    /*  6 NATION   */ "A code listed in 71030va.csv, other than 5826, 6826, 7826 and 8826.",
    /*  7 ETHNIC   */ "A code listed in 71030va.csv; not 14 with -g1, -g2 or -g3 (rule 28967), not 13 "
                      "with -g1, -g3 or -g4 (rule 29015).",
    /*  8 NATID1   */ "A code listed in 71030va.csv; X with -g1, -g2 or -g4 (rule 28971), not X with "
                      "-g3 (rule 28969), and not X, R or U when NATID2 is B, E, I, O, S or W (rule "
                      "28970).",
    /*  9 NATID2   */ "A code listed in 71030va.csv; X unless -g3 is given, so X with no country "
                      "switch too (rule 28973), and X when NATID1 is X, R or U (rule 28974).",
    /* 10 DISABLED */ "A code listed in 71030va.csv.",
    /* 11 DATEFHEI */ "A date YYYYMMDD before 20060801 and, unless BIRTHDTE is 99991231, after "
                      "BIRTHDTE; or 99991231.",
    /* 12 PREVEMP  */ "A code listed in 71030va.csv; 01 or 21 unless PREVHEI is XXXX.",
    /* 13 PREVHEI  */ "A code listed in 71030va.csv, or XXXX or 4001; XXXX when PREVEMP is 02-15, 99 "
                      "or XX.",
    /* 14 HQHELD   */ "A code listed in 71030va.csv.",
    /* 15 ACCDIS1  */ "A SUBJCODE listed in subjcode.csv, or XXXX, which it must be when HQHELD is 31, "
                      "32, 97, 98, 99 or XX.",
    /* 16 ACCDIS2  */ "A SUBJCODE listed in subjcode.csv, or XXXX, which it must be when ACCDIS1 is "
                      "XXXX or HQHELD is 31, 32, 97, 98, 99 or XX.",
    /* 17 REGBODY  */ "A code listed in 71030va.csv.",
    /* 18 ABLWELSH */ "A code listed in 71030va.csv; X with -g1, -g2 or -g4.",
    /* 19 DATELEFT */ "A date YYYYMMDD from 20040731 to 20060731 and, unless DATEFHEI is 99991231, "
                      "not before DATEFHEI; or 99991231, but not when LEDEST is 01-15, 21, 22, 31 or "
                      "99 (rule 28992).",
    /* 20 LEDEST   */ "A code listed in 71030va.csv (any other is an error of severity 98).",
    /* 21 RESACT   */ "A code listed in 71030va.csv (any other is an error of severity 98).",
    /* 22 UOA      */ "Characters 1 and 2 from 01 to 11, from 13 to 69, or 99 (compared as text, so "
                      "0A passes too), then a letter; or XXX, but not when RESACT is 1 or 2 (rule "
                      "28997).",
    /* 23 TOTSAL   */ "Always 9999999.",
};

// The code table the notes name: that of STAFFID's rule 29005.
const FieldNoteTerm person_note_terms[] = {
    {"institution codes", &institution_code_table},
    {nullptr, nullptr},
};

// ORDER FIELDS: a line that passes every rule, with no country switch and
// with -g1: a person who left in 2005, with a previous employer and no
// research activity.
const char* const person_field_examples[] = {
    /*  1 RECID    */ "71030",
    /*  2 INSTID   */ "0012",
    /*  3 STAFFID  */ "9810120001181",
    /*  4 BIRTHDTE */ "19650412",
    /*  5 GENDER   */ "2",
    /*  6 NATION   */ "2828",
    /*  7 ETHNIC   */ "10",
    /*  8 NATID1   */ "X",
    /*  9 NATID2   */ "X",
    /* 10 DISABLED */ "0",
    /* 11 DATEFHEI */ "19950901",
    /* 12 PREVEMP  */ "01",
    /* 13 PREVHEI  */ "0044",
    /* 14 HQHELD   */ "01",
    /* 15 ACCDIS1  */ "A100",
    /* 16 ACCDIS2  */ "XXXX",
    /* 17 REGBODY  */ "XX",
    /* 18 ABLWELSH */ "X",
    /* 19 DATELEFT */ "20051231",
    /* 20 LEDEST   */ "03",
    /* 21 RESACT   */ "3",
    /* 22 UOA      */ "XXX",
    /* 23 TOTSAL   */ "9999999",
};

static_assert(std::size(person_field_notes) == 23);
static_assert(std::size(person_field_examples) == 23);
