// The driver: start-up, the line loop over the data file and the end of run.
#pragma once

#include <string_view>

// Runs the validator of the record in use (`record`) on its command line,
// in the working folder `folder` (null or empty: the process's); answers the
// run's exit status.
int run_validator(int argc, const char* const* argv, const char* folder);

// Writes the text with "%s\n" to standard output when the level is at most
// the diagnostic level (-d<n>).
void diagnostic_print(std::string_view text, unsigned level);
