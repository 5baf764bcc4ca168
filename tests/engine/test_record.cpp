// The record definition of the engine's unit tests: the test record's ten
// fields (test_record.h) and one rule, under the record type code and file
// names of the contract program (71040.err, 71040.bin, 71040va.csv ...), which
// the tests of files and reports name.
#include "test_record.h"

#include <iterator>

#include "engine/checks/checks.h"
#include "engine/input/field_access.h"
#include "engine/run/record_definition.h"

namespace test_record {

namespace {

// ORDER RULES: the record's one rule.
constexpr RuleEntry kRuleTable[] = {
    rule_row(RECID, 1, 99, "This field must contain 71040."),
};


// RECID's rule function: rule 1, the value is not "71040".
unsigned rule_recid() {
    run.current_severity = 0;
    if (field_value_view(RECID) != "71040")
        if (const unsigned r = broken(kRuleTable[0])) return r;
    return 0;
}

// The rule function of every other field: it breaks no rule.
unsigned no_rule() {
    run.current_severity = 0;
    return 0;
}

// ORDER FIELDS: one row per field, in field order.
constexpr FLD fields[] = {
    // number, name, kind, width, start offset, g5 visible, rule function, applicability
    {1, "RECID", 1, 5, 0, 1, rule_recid, applies_for_flag_zero},
    {2, "INSTID", 1, 4, 5, 1, no_rule, applies_for_flag_zero},
    {3, "CAMPID", 1, 1, 9, 1, no_rule, applies_for_flag_zero},
    {4, "STAFFID", 1, 13, 10, 1, no_rule, applies_for_flag_zero},
    {5, "CONTID", 1, 20, 23, 1, no_rule, applies_for_flag_zero},
    {6, "TERMS", 1, 1, 43, 1, no_rule, applies_for_flag_zero},
    {7, "STARTCON", 1, 8, 44, 1, no_rule, applies_for_flag_zero},
    {8, "CONFTE", 0, 5, 52, 1, no_rule, applies_for_flag_zero},
    {9, "GRADE", 1, 2, 57, 1, no_rule, applies_for_flag_zero},
    {10, "TAIL", 1, 5, 59, 1, no_rule, applies_for_flag_zero},
};
static_assert(std::size(fields) == kFields);

}  // namespace

}  // namespace test_record

const RecordDefinition test_record_definition = {
    40,             // record number
    "71040",        // record type code
    test_record::kRecordLength,
    test_record::kFields,
    1,              // rule count
    "71040va.csv",  // valid-entries file
    "71040.err",    // error file
    "71040.bin",    // error text store
    ".ERRORS",
    ".RULES",
    ".WARNINGS",
    ".SUMMARY",
    ".INF",
    "71040rl.csv",  // rule text file
    test_record::STAFFID,  // ID field index
    1,              // Ownstu field index
    1,              // OwnPsd field index
    1,              // load POSTCODEs
    1,              // load SUBJCODEs
    "1.3",          // rules version
    "2006-09-29 15:53:16",  // date written
    test_record::fields,
    test_record::kRuleTable,
    nullptr,        // field notes
    0,              // no Ownstu and OwnPsd columns
    0,              // no field may be missing
};

// The engine's tests run on the main thread with the test record in use.
namespace {
const bool test_record_in_use = [] {
    use_record(test_record_definition);
    return true;
}();
}  // namespace
