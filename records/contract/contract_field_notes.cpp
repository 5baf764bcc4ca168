// What each field of the contract record holds, one sentence per field in
// field order, for the record reference (tools/record_reference.cpp), with
// the code tables the sentences name in braces and an example value of each
// field.  The sentences say what the field's rules accept; the rule table
// gives the rules in full.  A note that says "a code listed in 71040va.csv"
// is for a field whose rules test the valid entries, and the reference lists
// those codes.
#include <iterator>

#include "contract.h"
#include "records/common/field_notes.h"

extern const char* const contract_field_notes[];
extern const FieldNoteTerm contract_note_terms[];
extern const char* const contract_field_examples[];

// ORDER FIELDS: one text per field, in field order.
const char* const contract_field_notes[] = {
    /*  1 RECID    */ "The record type code: 71040, or 71140, which TERMS 3 needs (rule 29018) and "
                      "which needs TERMS 3 (rule 29028 of TERMS). 71940 is a code listed in "
                      "71040va.csv but always breaks a rule: 29017 without -g1, 29094 with it.",
    /*  2 INSTID   */ "The institution identifier: a code listed in 71040va.csv.",
    /*  3 CAMPID   */ "The campus: one character, a capital letter A-Z or a digit 1-9 (not 0, not a "
                      "small letter).",
    /*  4 STAFFID  */ "The staff identifier, 13 characters: characters 1 and 2 both digits or both X; "
                      "3 to 6 an institution identifier plus 1000 ({institution codes}), or 00 and "
                      "two digits; 7 to 12 digits; 13 the check digit (characters 1 to 12 weighted "
                      "1, 3, 7, 9, 1, 3, 7, 9, 1, 3, 7, 9, an X counting 0: 0 when the weighted sum "
                      "ends in 0, else 10 less its last digit); not 0000000000000.",
    /*  5 CONTID   */ "The contract identifier: 1 to 20 characters; 1 when RECID is 71940 (rule "
                      "29096).",
    /*  6 TERMS    */ "A code listed in 71040va.csv; 3 when RECID is 71140 (rule 29028), and RECID "
                      "must be 71140 when it is 3 (rule 29018).",
    /*  7 MOEMP    */ "A code listed in 71040va.csv; 3, 4 or 5 when TERMS is 3.",
    /*  8 ACEMPFUN */ "A code listed in 71040va.csv; X when ACT1, ACT2 and ACT3 each hold one of "
                      "{listed ACT codes} (rule 29090), and not X when one of them is 2A and TERMS is "
                      "not 3 (rule 29032).",
    /*  9 CONFTE   */ "A number nnn.n from 000.0 to 100.0, which is 000.0 exactly when ENDCON is "
                      "20050731 or earlier, or no number at all (ENDCON 99991231 is later).",
    /* 10 TCHWLH   */ "A code listed in 71040va.csv; X with -g1, -g2 or -g4 (rule 29039) and when "
                      "ACT1, ACT2 and ACT3 each hold one of {listed ACT codes} (rule 29091); with -g3, "
                      "not X when an ACTn is 2A and TERMS is not 3 (rule 29038).",
    /* 11 GRADE    */ "A code listed in 71040va.csv; XX when ACT1, ACT2 and ACT3 each hold one of "
                      "{listed ACT codes} (rule 29084), not XX when an ACTn is 2A and TERMS is not 3 "
                      "(rule 29041).",
    /* 12 SMPH     */ "A code listed in 71040va.csv; X exactly when TERMS is 3.",
    /* 13 SOBS     */ "A code listed in 71040va.csv; XX only when TERMS is 3.",
    /* 14 PSCAG    */ "A number nnn.n from 000.0 to 100.0, or XXXXX (only when TERMS is 3); 100.0 "
                      "exactly when SOBS is 01, and SOBS 01 also needs SSOBS 01 (rule 29045).",
    /* 15 SSOBS    */ "A code listed in 71040va.csv; 01 when SOBS is 01, XX only when TERMS is 3.",
    /* 16 SPOINT   */ "A spine point, a capital letter and two digits: I04, I06-I92, F01-F51 or "
                      "C01-C33 (C01-C22 with -g3); or XXX, which it must be unless SALREF is "
                      "XXXXXXX (rule 29093).",
    /* 17 SALREF   */ "A salary of seven digits beginning with 0, from 0000001 to 0300000 (below "
                      "0001000 the warning 29100), or XXXXXXX, which it must be unless SPOINT is XXX "
                      "(rule 29099).",
    /* 18 NHSCON   */ "A code listed in 71040va.csv; not X when, for some n, ACTn is 2A and CCENTREn "
                      "is 01-09 or 29, and TERMS is not 3.",
    /* 19 NHSCONGR */ "A code listed in 71040va.csv; not XX when NHSCON is 1-3, HSPEC is 01-13 or 21 "
                      "and TERMS is not 3.",
    /* 20 HSPEC    */ "A code listed in 71040va.csv; not XX when NHSCON is 1-3 and TERMS is not 3.",
    /* 21 HEIJOINT */ "A code listed in 71040va.csv, or XXXX.",
    /* 22 STARTCON */ "The start date of the contract: a date YYYYMMDD not after 20060731, or "
                      "99991231, which RECID 71940 needs (rule 29097) and RECID 71040 refuses (rule "
                      "29101). 99999999, and 31/12/9999 written so, pass the date rules 29060 and "
                      "29061 as 99991231 does, but are not 99991231 to the other rules.",
    /* 23 ENDCON   */ "The end date of the contract: a date YYYYMMDD not after 20060731, or 99991231 "
                      "for an open contract, which RECID 71940 needs (rule 29098). Not before "
                      "STARTCON when TERMS is not 3 and neither date is 99991231 (rule 29089). "
                      "99999999, and 31/12/9999 written so, pass the date rules 29062 and 29063 as "
                      "99991231 does, but are not 99991231 to the other rules.",
    /* 24 ACT1     */ "The first activity: a code listed in 71040va.csv, left justified (not "
                      "beginning with a blank).",
    /* 25 CCENTRE1 */ "The cost centre of the first activity: a code listed in 71040va.csv.",
    /* 26 CCPROP1  */ "The percentage of the first activity, nnn.n from 000.1 to 100.0; CCPROP1, "
                      "CCPROP2 and CCPROP3 add up to 99.7 to 100.3, XXXXX and a blank field counting "
                      "0 (rule 29095).",
    /* 27 ACT2     */ "The second activity: a code listed in 71040va.csv, left justified (not "
                      "beginning with a blank).",
    /* 28 CCENTRE2 */ "The cost centre of the second activity: a code listed in 71040va.csv; XX "
                      "exactly when ACT2 is XX.",
    /* 29 CCPROP2  */ "The percentage of the second activity, nnn.n from 000.1 to 100.0, or XXXXX, "
                      "which it is exactly when CCENTRE2 is XX.",
    /* 30 ACT3     */ "The third activity: a code listed in 71040va.csv, left justified (not "
                      "beginning with a blank).",
    /* 31 CCENTRE3 */ "The cost centre of the third activity: a code listed in 71040va.csv; XX "
                      "exactly when ACT3 is XX.",
    /* 32 CCPROP3  */ "The percentage of the third activity, nnn.n from 000.1 to 100.0, or XXXXX, "
                      "which it is exactly when CCENTRE3 is XX.",
};

// The code tables the notes name: those of STAFFID's rule 29022 and of the
// rules of ACEMPFUN, TCHWLH and GRADE that look at all three activities.
const FieldNoteTerm contract_note_terms[] = {
    {"institution codes", &institution_code_table},
    {"listed ACT codes", &contract::listed_act_codes},
    {nullptr, nullptr},
};

// ORDER FIELDS: a line that passes every rule, with no country switch and
// with -g1: a full-time open contract with two activities, one of them
// clinical teaching in cost centre 05.
const char* const contract_field_examples[] = {
    /*  1 RECID    */ "71040",
    /*  2 INSTID   */ "0012",
    /*  3 CAMPID   */ "A",
    /*  4 STAFFID  */ "9810120001181",
    /*  5 CONTID   */ "C0002",
    /*  6 TERMS    */ "1",
    /*  7 MOEMP    */ "1",
    /*  8 ACEMPFUN */ "3",
    /*  9 CONFTE   */ "100.0",
    /* 10 TCHWLH   */ "X",
    /* 11 GRADE    */ "07",
    /* 12 SMPH     */ "3",
    /* 13 SOBS     */ "02",
    /* 14 PSCAG    */ "070.0",
    /* 15 SSOBS    */ "03",
    /* 16 SPOINT   */ "I25",
    /* 17 SALREF   */ "XXXXXXX",
    /* 18 NHSCON   */ "1",
    /* 19 NHSCONGR */ "03",
    /* 20 HSPEC    */ "08",
    /* 21 HEIJOINT */ "0044",
    /* 22 STARTCON */ "20010901",
    /* 23 ENDCON   */ "99991231",
    /* 24 ACT1     */ "2A",
    /* 25 CCENTRE1 */ "05",
    /* 26 CCPROP1  */ "060.0",
    /* 27 ACT2     */ "3A",
    /* 28 CCENTRE2 */ "29",
    /* 29 CCPROP2  */ "040.0",
    /* 30 ACT3     */ "XX",
    /* 31 CCENTRE3 */ "XX",
    /* 32 CCPROP3  */ "XXXXX",
};

static_assert(std::size(contract_field_notes) == 32);
static_assert(std::size(contract_field_examples) == 32);
