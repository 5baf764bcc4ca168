// Fatal errors and data structure errors.
//
// internal_error ends the run for a fault of the set-up (command line, a file
// that cannot be opened, read or written, memory); data_structure_error
// reports a fault in the shape of a data line and ends the run unless -y.
#pragma once

#include <string_view>

enum InternalErrorCode : unsigned {
    IERR_USAGE = 1,
    IERR_MINPUT = 2,
    IERR_SWITCH = 3,
    IERR_FINPUT = 4,
    IERR_FOUTPUT = 5,
    IERR_MEMORY = 6,
};

// The name the status file records for a code ("IERR_FINPUT" ...).
const char* internal_error_name(unsigned code);

// Ends the process: exit status -1 in a normal run, the code in database mode.
[[noreturn]] void internal_error(unsigned code);

// Memory could not be had, anywhere: ends the run with
// internal_error(IERR_MEMORY) ("Internal Error: #6"; in database mode exit
// status 6 and Flags/InternalError).  The way out uses the memory that
// prepare_for_memory_failure set aside; should it run short even so, the
// process ends at once with the exit status of the error being reported.
[[noreturn]] void memory_exhausted();

// Called once at start: sets a little memory aside for the way out, and
// makes an operator new that gets no memory end the run through
// memory_exhausted (never an exception).
void prepare_for_memory_failure();

// Database mode, where standard error is a report file: a write to it that
// failed ends the run with internal_error(IERR_FOUTPUT), and nothing more is
// written to it.  (Called where the report files are checked.)
void check_report_stream();

// A file could not be written whole (a report file, the status file, the
// control file): writes "Can't write: %s" with its name to standard error and
// ends the run with internal_error(IERR_FOUTPUT).  While internal_error is
// already ending the run, a further failure is not reported and this returns.
void cannot_write(std::string_view name);

// Reports a data structure error with the message (which may hold any byte).
// Returns only when -y is in force.
void data_structure_error(std::string_view message);

// Writes the status key of the data structure errors reported so far (under
// -y they are written in one go; the file ends up as if each had been set).
void write_pending_structure_key();

// Flushes every open output stream; called before the process ends.
void flush_all_outputs();

// Ends the process with the status: closes the report files still open
// (a file that could not be written whole ends the run through cannot_write
// instead), writes the pending status key and flushes the console.
[[noreturn]] void end_process(int status);

// With -b: flushes the outputs and reads one character from standard input.
void wait_for_key_if_asked();
