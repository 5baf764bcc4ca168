// What a record gives its reference (tools/record_reference.cpp) beside the
// field notes of its record definition: the code tables that the notes name
// in braces, so that the reference writes their codes from the tables the
// rules consult, and one example value per field, which together make a line
// that passes every rule.
#pragma once

#include "engine/checks/checks.h"

// A name that a field note writes in braces ("{listed ACT codes}") and the
// code table whose codes the reference writes in its place.  A table of them
// ends with a row whose name is null.
struct FieldNoteTerm {
    const char* name;
    const CodeTable* codes;
};
