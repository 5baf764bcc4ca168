// The end of a run.
#pragma once

// The last step of a run: the totals on the console, the status keys, the
// control file (-c) and the notes on what the control file still lacks.
// Takes the words of the command line.  Answers 0 when a file could not be
// written (the failure noted): the run then ends with it.
int finish_run(int argc, const char* const* argv);
