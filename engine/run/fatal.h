// Fatal errors and data structure errors: the ways a run ends before its
// normal end, and the one table that says how each is told.
//
// No module below the driver prints a failure or ends the run.  A module
// that meets one notes it with `fail` (what went wrong, and the name or
// number its message gives) and answers 0 or goes on as well as it can (a
// stream that cannot be written throws its bytes away); its callers pass
// the 0 on.  The driver looks for a noted failure after every step and ends
// the run with end_with_failure, which says it as its row of kFailures
// says and ends as internal_error does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/record_definition.h"

enum InternalErrorCode : unsigned {
    IERR_USAGE = 1,
    IERR_MINPUT = 2,
    IERR_SWITCH = 3,
    IERR_FINPUT = 4,
    IERR_FOUTPUT = 5,
    IERR_MEMORY = 6,
};

// What went wrong.
enum Failure : uint8_t {
    kNoFailure,
    kUsage,                   // no argument at all: the usage text
    kTooManyInputFiles,       // a second file name
    kUnknownSwitch,
    kFieldNumberOutOfRange,   // -i<nnn>
    kTooManyRulesToIgnore,    // -j<nnn>
    kInputNamedAsOutput,      // one file both read and written
    kDataFileNotOpened,
    kDataFileNotRead,
    kErrorFileNotOpened,
    kDatabaseOutputNotOpened,  // the -o file of database mode
    kBatchFileNotOpened,      // a .SUMMARY, .ERRORS or .WARNINGS file, or the rule text file
    kLookupFileNotOpened,     // the valid-entries file, postcode.csv, subjcode.csv
    kLookupFileNotRead,
    kErrorTextsNotOpened,     // the error text store
    kErrorTextsNotRead,
    kRuleTextsNotRead,
    kNotWritten,              // a report file, the status file or the control file
    kAnotherRunWriting,       // a report file that another run holds
    kReportStreamFailed,      // database mode's standard error
    kStandardStreamNotOpened, // a closed standard stream that /dev/null cannot stand in for
    kNoMemory,
    kListMemory,              // the first array of a list ("Failed allocating")
    kListMemoryGrowing,       // a bigger array or index of a list ("Failed reallocating")
    kPoolMemory,              // a block of the string pool
    kFolderNotOpened,         // a library call's working folder
    kSwitchWithoutFileName,   // --json= or --sarif= with no name after it
    kSwitchGivenTwice,        // --json or --sarif a second time
    kOutputNamedTwice,        // a report file that is another output of the run too
    kReportFileNotOpened,     // the --json or --sarif file
};

// How a failure is told: its message (with the noted name or number for
// "%s"; none when null), the internal error it ends the run with, and
// whether the message is written in database mode too.
struct FailureRow {
    Failure failure;
    const char* message;
    unsigned code;
    bool said_in_database_mode;
};

// The row of a failure.
const FailureRow& failure_row(Failure failure);

// Notes the failure and what its message names; the first failure noted in
// a run is the one the run ends with.  Answers 0, so that a caller may
// `return fail(...)`.
int fail(Failure failure, std::string_view detail = {});
// The failure noted in this run, or kNoFailure.
inline Failure run_failure() { return static_cast<Failure>(run.failure); }
inline bool run_failed() { return run.failure != kNoFailure; }
// The message of the noted failure as it was or would be written, without
// its line end ("Can't open: data.csv"); empty for none.
std::string_view failure_message();

// Memory could not be had: notes kNoMemory and answers 0.
int memory_exhausted();

// The name the status file records for a code ("IERR_FINPUT" ...).
const char* internal_error_name(unsigned code);

// Ends the run with an internal error: "%s- Internal Error: #%u" in a normal
// run, the report stream's line and Flags/InternalError in database mode,
// then end_run.  Returns the exit status: -1 in a normal run, the code in
// database mode.
int internal_error(unsigned code);

// Says the noted failure as its row says, and ends the run with its
// internal error; returns the exit status.
int end_with_failure();

// Ends the run with the status: closes the report files still open, writes
// the pending status key and flushes the console.  A report file that could
// not be written whole ends the run with "Can't write" instead; returns the
// exit status the run ends with.
int end_run(int status);

// Reports a data structure error with the message (which may hold any
// byte).  Answers 1 when the run goes on (-y), else 0: the run is to end
// with end_after_structure_error.
int data_structure_error(std::string_view message);
// Where each data structure error goes besides the run's reports, as it is
// reported (the page's glue takes them as records); none when null.  The
// sink is the caller's to set and clear around its runs.
using StructureSink = void (*)(void* context, std::string_view message);
void use_structure_sink(StructureSink sink, void* context);
// Ends the run after a data structure error that stops it; returns the exit
// status (0, or an internal error's).
int end_after_structure_error();
// The message of the last data structure error, on one line as the status
// file holds it.
std::string_view last_structure_error();

// Writes the status key of the data structure errors reported so far (under
// -y they are written in one go; the file ends up as if each had been set).
void write_pending_structure_key();

// What the data structure errors a thread reported leave for the status
// file: the last one's message (on one line) and the keys not yet written.
// A worker thread of the run takes its tally part by part (and starts
// afresh); the run's own thread adds each part's as it takes the part on.
struct StructureTally {
    std::string message;
    uint64_t pending_keys = 0;
};
StructureTally take_structure_tally();
// `reported`: the part reported a data structure error (its message is the
// last one now).
void add_structure_tally(const StructureTally& tally, bool reported);

// Database mode, where standard error is a report file: a write to it that
// failed is a failure (kReportStreamFailed), and nothing more is written to
// it.  Answers 0 then.  (Called where the report files are checked.)
int check_report_stream();

// A file could not be written whole: notes kNotWritten with its name and
// answers 0.  While the run is already ending with an internal error, a
// further failure is not noted.
int cannot_write(std::string_view name);

// Flushes every open output stream.
void flush_all_outputs();

// With -b: flushes the outputs and reads one character from standard input.
void wait_for_key_if_asked();

// What a run keeps of its failure, set back for the next run; a little
// memory set aside for the way out of a run that runs out of memory.
void start_failures();
// Gives back what start_failures took.
void end_failures();
