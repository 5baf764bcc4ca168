// The error lines of every output mode, the report header and the rules
// summary.
#pragma once

#include "api/varn.h"
#include "base/thread_local.h"
#include "reports/output.h"
#include "run/record_definition.h"

// The streams of a run, opened by the driver.
struct ReportStreams {
    OutStream* report = nullptr;   // the error file, or standard error in database mode
    OutStream errors;              // database mode: NNNNNNNN.ERRORS
    OutStream warnings;            // database mode: NNNNNNNN.WARNINGS
    OutStream summary;             // database mode: NNNNNNNN.SUMMARY
    OutStream database_output;     // database mode: the -o file
    OutStream error_file;          // normal run: 71040.err / 71030.err
    OutStream json_report;         // --json=FILE
    OutStream sarif_log;           // --sarif=FILE
};

extern constinit VARN_THREAD_LOCAL ReportStreams streams;

// The outputs the line loop writes, in one table: the console, the error
// file, the files of database mode and the machine reports.  A run on several threads catches
// each of them chunk by chunk and writes them in file order (run/parallel.h);
// an output the line loop may write is one row here.
enum RunOutput : int {
    kOutStdout,
    kOutStderr,
    kOutErrorFile,
    kOutDatabaseOutput,
    kOutSummary,
    kOutErrors,
    kOutWarnings,
    kOutJsonReport,
    kOutSarifLog,
    kRunOutputCount
};
// The streams of the table, this thread's own.
struct RunOutputs {
    OutStream* stream[kRunOutputCount];
};
RunOutputs run_outputs();

// Writes the error lines that the output mode asks for, for the result of
// field `index`'s rule function on the current line (rule r, severity s),
// before the break is counted.  `row` is rule r's row of the rule table
// (find_rule_row), or -1.  Answers whether a line was written.
bool write_error_lines(int index, int row, unsigned r, int s);

// Where the findings of a run go: each broken rule that an error line
// reports (write_error_lines wrote a line for it, r not 0), as a record to a
// caller's sink, and to the JSON report and the SARIF log.  A run with
// neither (the programs without --json and --sarif) makes none.
using FindingSink = void (*)(void* context, const varn_finding* finding);
void use_finding_sink(FindingSink sink, void* context);
extern constinit VARN_THREAD_LOCAL FindingSink finding_sink;
extern constinit VARN_THREAD_LOCAL bool findings_on;
inline bool findings_wanted() { return findings_on; }
// Works findings_on out again: a sink, or a machine report being written.
void update_findings_wanted();
// Hands the finding of rule r (row `row`, severity s) broken by field
// `index` of the current line to the sink and the machine reports.
void report_finding(int index, int row, unsigned r, int s);
// Hands a finding made in another thread of the run (without its long
// message) to the sink, with the long message of its rule when the rule
// text file is open.
void replay_finding(varn_finding finding);

// Database mode: whether the .WARNINGS file has had its notice that the
// warning count reached the warning limit; set by a thread that takes the
// run on from another.
bool warning_limit_noticed();
void set_warning_limit_noticed(bool noticed);

// The report streams and what the error lines keep, as a new run finds them.
void start_reports();
// Closes what report files a run left open (a run that ended in the middle).
void release_reports();

// Writes the column titles once, before the first line.
void write_report_header();

// Database mode, after the last line: the .SUMMARY file and the endings of the
// .ERRORS and .WARNINGS files.
// The counts are the run's (RunState), by row of `rules`.  A rule text file
// that cannot be read stops it where the message would stand (the failure
// noted).
void write_rules_summary(const RuleEntry* rules, const FLD* fields);
