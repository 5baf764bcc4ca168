// The current line's state (current_line.h): one object for the run.
#include "input/current_line.h"

constinit thread_local LineState current_line;
