// What each field of the contract record holds, one sentence per field in
// field order, for the record reference (tools/record_reference.cpp).  The
// sentences sum up the field's rules; the rule table gives them in full.
#include <iterator>

// Holds a constant array of descriptive texts that is looked up by position, with no code that
// runs. Entry i describes the field whose 0-based index is i, so the numbers in the entry comments
// are one higher: STAFFID has index 3 and is marked 4. A reader of the array relies on that order
// alone, since no entry carries its field's name as data. This declaration must come before the
// definition: a const array at namespace scope otherwise has internal linkage, and another source
// file that declares it extern would fail to link. The texts are string literals, so the pointers
// stay valid for the whole run and nobody frees them.
extern const char* const contract_field_notes[];

// ORDER FIELDS: one text per field, in field order.
const char* const contract_field_notes[] = {
    /*  1 RECID    */ "The record type code: 71040, or 71140 or 71940.",
    /*  2 INSTID   */ "The institution identifier: a current institution listed in 71040va.csv.",
    /*  3 CAMPID   */ "The campus: one capital letter A-Z or a digit 1-9.",
    /*  4 STAFFID  */ "The staff identifier, 13 characters: characters 1-2 digits or XX, 3-6 an "
                      "institution identifier plus 1000 (or 00 and two digits), 7-12 digits, 13 a "
                      "check digit; not all zeros.",
    /*  5 CONTID   */ "The contract identifier: 1 to 20 printable characters; 1 when RECID is 71940.",
    /*  6 TERMS    */ "A code listed in 71040va.csv; 3 exactly when RECID is 71140.",
    /*  7 MOEMP    */ "A code listed in 71040va.csv; 3, 4 or 5 when TERMS is 3.",
    /*  8 ACEMPFUN */ "A code listed in 71040va.csv; X when ACT1, ACT2 and ACT3 each hold 1, 2B, 3A, "
                      "3B, 3C, 4A, 4B, 5-9 or XX, and not X when one of them is 2A and TERMS is not 3.",
    /*  9 CONFTE   */ "A number nnn.n from 000.0 to 100.0, which is 000.0 exactly when ENDCON is "
                      "20050731 or earlier.",
    /* 10 TCHWLH   */ "A code listed in 71040va.csv; X for an institution in England, Scotland or "
                      "Northern Ireland and when ACT1 to ACT3 each hold a listed code, not X in Wales "
                      "when an ACT is 2A and TERMS is not 3.",
    /* 11 GRADE    */ "A two-character code listed in 71040va.csv; XX when ACT1 to ACT3 each hold a "
                      "listed code, not XX when an ACT is 2A and TERMS is not 3.",
    /* 12 SMPH     */ "A code listed in 71040va.csv; X exactly when TERMS is 3.",
    /* 13 SOBS     */ "A two-character code listed in 71040va.csv; XX only when TERMS is 3.",
    /* 14 PSCAG    */ "A number nnn.n from 000.0 to 100.0, which is 100.0 exactly when SOBS is 01, "
                      "or XXXXX (only when TERMS is 3).",
    /* 15 SSOBS    */ "A two-character code listed in 71040va.csv; 01 when SOBS is 01, XX only when "
                      "TERMS is 3.",
    /* 16 SPOINT   */ "A letter and two digits (I04, I06-I92, F01-F51, C01-C33, in Wales C01-C22), or "
                      "XXX, which it must be unless SALREF is XXXXXXX.",
    /* 17 SALREF   */ "A salary of seven digits with leading zeros, from 0000001 to 0300000 (below "
                      "0001000 a warning), or XXXXXXX, which it must be unless SPOINT is XXX.",
    /* 18 NHSCON   */ "A code listed in 71040va.csv; not X when an ACTn is 2A with CCENTREn 01-09 or "
                      "29 and TERMS is not 3.",
    /* 19 NHSCONGR */ "A two-character code listed in 71040va.csv; not XX when NHSCON is 1-3, HSPEC "
                      "is 01-13 or 21 and TERMS is not 3.",
    /* 20 HSPEC    */ "A two-character code listed in 71040va.csv; not XX when NHSCON is 1-3 and "
                      "TERMS is not 3.",
    /* 21 HEIJOINT */ "A four-character code listed in 71040va.csv, or XXXX.",
    /* 22 STARTCON */ "The start date of the contract, YYYYMMDD, or 99991231.",
    /* 23 ENDCON   */ "The end date of the contract, YYYYMMDD, not after 20060731 and not before "
                      "STARTCON, or 99991231 for an open contract.",
    /* 24 ACT1     */ "The first activity: a code listed in 71040va.csv, left justified.",
    /* 25 CCENTRE1 */ "The cost centre of the first activity: a code listed in 71040va.csv.",
    /* 26 CCPROP1  */ "The percentage of the first activity, nnn.n from 000.1 to 100.0; CCPROP1, "
                      "CCPROP2 and CCPROP3 add up to 99.7 to 100.3.",
    /* 27 ACT2     */ "The second activity: a code listed in 71040va.csv, left justified, or XX.",
    /* 28 CCENTRE2 */ "The cost centre of the second activity: a code listed in 71040va.csv; XX "
                      "exactly when ACT2 is XX.",
    /* 29 CCPROP2  */ "The percentage of the second activity, nnn.n from 000.1 to 100.0, or XXXXX "
                      "exactly when CCENTRE2 is XX.",
    /* 30 ACT3     */ "The third activity: a code listed in 71040va.csv, left justified, or XX.",
    /* 31 CCENTRE3 */ "The cost centre of the third activity: a code listed in 71040va.csv; XX "
                      "exactly when ACT3 is XX.",
    /* 32 CCPROP3  */ "The percentage of the third activity, nnn.n from 000.1 to 100.0, or XXXXX "
                      "exactly when CCENTRE3 is XX.",
};

// The array takes its length from its initializer, so this ties it to the record's 32 fields,
// index 0 (RECID) to 31 (CCPROP3). It chiefly guards the commas: adjacent string literals join
// into one, which the longer texts use on purpose, so a comma lost between two fields would merge
// their texts, leave 31 entries and shift each later text down by one field. Two swapped entries
// still count 32, so the order has to be kept by hand. The check must follow the definition,
// because the extern declaration alone gives no bound and std::size would not compile on it.
static_assert(std::size(contract_field_notes) == 32);
