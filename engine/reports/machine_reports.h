// The reports a machine reads: the JSON report (--json=FILE) and the SARIF
// log (--sarif=FILE).  Both are written as the run goes, from the findings
// the error lines report (report_finding), one finding at a time, and ended
// with the run's totals however the run ends; a run that names neither
// writes nothing of them and reads nothing for them.
//
// A run's order: the driver opens the two files with the other report files
// (streams.json_report, streams.sarif_log) and calls begin_machine_reports;
// once the lists are loaded write_machine_report_heads; every finding
// reaches write_machine_report_finding; before the data file is closed
// take_data_file_digest; and end_run calls finish_machine_reports with the
// exit status.
#pragma once

#include <cstdint>
#include <string>

struct LineReader;

// 1 when the settings name a JSON report or a SARIF log.
bool machine_reports_wanted();
// 1 while one of the two files is begun and open.
bool machine_reports_writing();

// The reports' files are open: the command line's words are kept for them,
// and the data file's bytes are digested as they are read.
void begin_machine_reports(int argc, const char* const* argv, LineReader& data_file);

// The texts of the rules as the run has them loaded, and the heads of the
// files (the program, the switches, the SARIF log's rules).
void write_machine_report_heads();

// The finding of rule r (row `row` of the rule table, or -1) with severity
// s, broken by field `index` of the current line.
void write_machine_report_finding(int index, int row, unsigned r, int s);

// Reads the rest of the data file into the digest, if the line loop left
// some (before the data file is closed).
void take_data_file_digest();

// Ends both files with the run's totals and the exit status, and closes
// them.  Answers 0 when one of them could not be written whole (noted as
// kNotWritten); a file already ended is left alone, so that the run may
// end again with another status.
int finish_machine_reports(int status);

// A run on several threads (run/parallel.h): what a worker thread needs to
// write the findings of its lines as the run's thread would, into its own
// (caught) streams of the two files; and the findings written so far, which
// decide the separator before the next one.
struct MachineReportsLoan {
    bool begun = false;
    bool texts_loaded = false;
    std::string data_uri;
};
MachineReportsLoan lend_machine_reports();
void borrow_machine_reports(const MachineReportsLoan& loan);
uint64_t machine_report_findings();
void set_machine_report_findings(uint64_t findings);

// A new run's state; and what a run left open, given back.
void start_machine_reports();
void release_machine_reports();
