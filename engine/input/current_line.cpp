// The current line's state (current_line.h): one object for the run.
#include "input/current_line.h"

#include "base/thread_local.h"

constinit VARN_THREAD_LOCAL LineState current_line;
