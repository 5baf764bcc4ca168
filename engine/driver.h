// The driver: start-up, the line loop over the data file and the end of run.
#pragma once

#include <string_view>

// Runs the program on its command line; answers the run's exit status.
int run_validator(int argc, const char* const* argv);

// Writes the text with "%s\n" to standard output when the level is at most
// the diagnostic level (-d<n>).
void diagnostic_print(std::string_view text, unsigned level);
