// The database-input output form: in database mode every data line becomes
// one line of the -o file, each field one piece right after the other, with
// its value, or masked with "#" (the field does not apply) or "$" (it broke
// an error rule).
#pragma once

#include "reports/output.h"

// Works out, once before the first line, what the form needs of each field
// and does not change during a run: whether it is validated (-i, -n),
// whether the record's applicability function or -g5 masks it, its kind and
// its width.  Call again after the
// field table or the settings change.
void prepare_database_form();

// Validates the fields of the current line (validate_field, in field order)
// and writes the line's database output line: "%07lu%06lu" of the batch
// number and the line number when the batch number is not 0, the piece of
// each field right after its validation, and the line end.  Database mode
// runs without -v (the driver forces it off).
void write_database_line(OutStream& output);
