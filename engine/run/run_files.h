// The files a run reads and writes, under the names it opens them by, and the
// start-up check that no file is both read and written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct RunFile {
    std::string name;  // as given on the command line, or as the program forms it
    bool written;      // an output of the run; otherwise an input
};

// The files of this run, once the settings are final and the status file
// name is set: its inputs (the data file; the error text store when error
// texts are on; postcode.csv and subjcode.csv where the record loads them,
// under the names the loader opens; the valid-entries file; in database mode
// the rule text file) and its outputs (the error file, or in database mode
// the -o file and the batch's .SUMMARY, .ERRORS and .WARNINGS files; the
// status file; the JSON report and the SARIF log of --json and --sarif).  A
// file without a name is none.
std::vector<RunFile> run_files();

// 1 when the two names are one file: the same device and inode when both
// exist (hard links, "./x" and "x", a symbolic link and its target), else
// the same name.
int same_file(const std::string& a, const std::string& b);

// Answers 0 when one file of the run is both an input and an output, before
// any file is opened for writing, removed or changed, with the failure noted
// (kInputNamedAsOutput, with the input's name: "Can't use %s for both input
// and output", then IERR_SWITCH).  In database mode the status file then
// gets Flags/InternalError, unless it is the file in question.  A JSON report
// or SARIF log that is another output of the run as well (the other one, the
// error file ...) is refused the same way (kOutputNamedTwice: "Can't use %s
// for two outputs").
int refuse_input_as_output();

// The same for an output whose name the run learns late, before it is
// opened: the control file, named after the institution of the first line.
int refuse_input_as(const std::string& output);

// A file of the batch in database mode: "%08lu" of the batch number and the
// extension.
std::string batch_file_name(std::string_view extension);
