// The line loop: the lines of the data file, one after the other, from the
// run's current line number on (run.line_number).
#pragma once

#include "input/line_reader.h"

// How the line loop ended.
enum LoopEnd { kLinesDone, kStoppedByStructureError, kStoppedByFailure };

// Validates every line `data` delivers: the character check and checksum,
// the cut into fields and the field count, the fields' rules (or the
// database output line), the progress mark; the first line's institution
// identifier.  It stops before a line once the maximum number of errors is
// reached (run.stopped_at_limit), at a data structure error that stops the
// run, or at a failure (a read of the data file that failed is noted as
// kDataFileNotRead).  Afterwards run.line_number is the number of the line
// after the last one validated.  The line buffer is all zero before and,
// unless the loop stopped, after.
LoopEnd validate_lines(LineReader& data);
