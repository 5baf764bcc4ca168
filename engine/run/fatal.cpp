// Internal errors and data structure errors: the two ways a run ends before
// its normal end, with their console lines and status keys, and the table
// of failures that says how each is told.
#include "run/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "base/thread_local.h"
#include "reports/machine_reports.h"
#include "reports/output.h"
#include "reports/report.h"
#include "run/keyed_file.h"
#include "run/record_definition.h"
#include "run/settings.h"

namespace {

// The messages that several failures share, each written once here.
constexpr const char* kCantOpen = "Can't open: %s\n";
constexpr const char* kCantRead = "Can't read: %s\n";
constexpr const char* kCantWrite = "Can't write: %s\n";

// ORDER FAILURES: one row per failure, in the order of the enum.
constexpr FailureRow kFailures[] = {
    // failure, message, internal error, said in database mode
    {kNoFailure, nullptr, 0, false},
    {kUsage, nullptr, IERR_USAGE, false},
    {kTooManyInputFiles, "Too many input files: %s\n", IERR_MINPUT, false},
    {kUnknownSwitch, "Unknown command line switch: %s\n", IERR_SWITCH, false},
    {kFieldNumberOutOfRange, "Field number out of range %s\n", IERR_SWITCH, false},
    {kTooManyRulesToIgnore, "Too many rules to ignore.", IERR_SWITCH, false},
    {kInputNamedAsOutput, "Can't use %s for both input and output\n", IERR_SWITCH, false},
    {kDataFileNotOpened, kCantOpen, IERR_FINPUT, false},
    {kDataFileNotRead, kCantRead, IERR_FINPUT, false},
    {kErrorFileNotOpened, kCantOpen, IERR_FOUTPUT, false},
    {kDatabaseOutputNotOpened, nullptr, IERR_FINPUT, false},
    {kBatchFileNotOpened, kCantOpen, IERR_FINPUT, true},
    {kLookupFileNotOpened, kCantOpen, IERR_FINPUT, false},
    {kLookupFileNotRead, kCantRead, IERR_FINPUT, false},
    {kErrorTextsNotOpened, kCantOpen, IERR_FINPUT, true},
    {kErrorTextsNotRead, kCantRead, IERR_FINPUT, true},
    {kRuleTextsNotRead, kCantRead, IERR_FINPUT, true},
    {kNotWritten, kCantWrite, IERR_FOUTPUT, true},
    {kAnotherRunWriting, "Can't write: %s: another run is writing it\n", IERR_FOUTPUT, false},
    {kReportStreamFailed, nullptr, IERR_FOUTPUT, true},
    {kStandardStreamNotOpened, nullptr, IERR_FOUTPUT, false},
    {kNoMemory, nullptr, IERR_MEMORY, false},
    {kListMemory, "Failed allocating %s bytes.\n", IERR_MEMORY, false},
    {kListMemoryGrowing, "Failed reallocating %s bytes.\n", IERR_MEMORY, false},
    {kPoolMemory, "stralloc Failed allocating %s bytes.\n", IERR_MEMORY, false},
    {kFolderNotOpened, kCantOpen, IERR_FINPUT, false},
    {kSwitchWithoutFileName, "No file name in switch: %s\n", IERR_SWITCH, false},
    {kSwitchGivenTwice, "Switch given twice: %s\n", IERR_SWITCH, false},
    {kOutputNamedTwice, "Can't use %s for two outputs\n", IERR_SWITCH, false},
    {kReportFileNotOpened, kCantOpen, IERR_FOUTPUT, true},
};

constexpr bool rows_in_order() {
    for (size_t i = 0; i < std::size(kFailures); ++i)
        if (kFailures[i].failure != static_cast<Failure>(i)) return false;
    return true;
}
static_assert(rows_in_order(), "kFailures holds one row per failure, in the order of the enum");

const char* const kErrorNames[] = {
    /* 0 */ "IERR_NONE",
    /* 1 */ "IERR_USAGE",
    /* 2 */ "IERR_MINPUT",
    /* 3 */ "IERR_SWITCH",
    /* 4 */ "IERR_FINPUT",
    /* 5 */ "IERR_FOUTPUT",
    /* 6 */ "IERR_MEMORY",
};

// Memory set aside at start for the way out of a run that ran out of memory:
// the status key and the closing of the files need a little.  Given back
// when the failure is told.  (The system's allocator may want a whole MiB
// to grow into, hence more than the way out itself needs; a smaller
// reserve when even that cannot be had.)
constexpr size_t kMemoryReserves[] = {size_t{2} << 20, size_t{256} << 10};

// What a run keeps of its failures.
struct Failures {
    std::string detail;     // what the noted failure's message names (run.failure the failure)
    std::string message;    // failure_message's text
    // Set once internal_error has begun: the run ends with that error, and
    // a write that fails on the way out (its status key, a report file) is
    // not noted again.
    bool ending_with_internal_error = false;
    void* memory_reserve = nullptr;
    // Data structure errors under -y come one after the other with no other
    // key written between them, and every set_key rewrites the file
    // reversing its order; so a run of n such keys leaves the file as one
    // set_key of the last message does when n is odd, and as two do when n
    // is even.  They are kept here and written as one or two set_key in one
    // rewrite, so that a file of binary garbage does not cost a rewrite of
    // the status file per byte.
    std::string pending_structure_message;
    uint64_t pending_structure_keys = 0;
};
VARN_THREAD_LOCAL Failures failures;

// The status key holds the message on one line: CR and LF become blanks and
// leading and trailing blanks are dropped.
std::string one_line(std::string_view message) {
    std::string text(message);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// In database mode standard error is the report stream: once a write to it
// has failed, nothing more goes there.
bool report_stream_failed() { return settings.database_mode && out_stderr.failed; }

// The files a run writes its reports to (those of its mode are open).
OutStream* const report_files[] = {&streams.error_file, &streams.database_output, &streams.summary,
                                   &streams.errors, &streams.warnings};

// Closes the report files still open; answers 0 when one could not be
// written whole (noted as kNotWritten).
int close_report_files() {
    int all_written = 1;
    for (OutStream* s : report_files)
        if (s->file && !out_close(*s)) all_written = cannot_write(s->name);
    return check_report_stream() && all_written;
}

void give_back_memory_reserve() {
    std::free(failures.memory_reserve);
    failures.memory_reserve = nullptr;
}

}  // namespace

const FailureRow& failure_row(Failure failure) {
    return static_cast<size_t>(failure) < std::size(kFailures) ? kFailures[failure] : kFailures[0];
}

int fail(Failure failure, std::string_view detail) {
    if (run.failure == kNoFailure && !failures.ending_with_internal_error) {
        run.failure = failure;
        failures.detail.assign(detail);
    }
    return 0;
}

std::string_view failure_message() {
    if (run.failure == kNoFailure) return {};
    const FailureRow& row = failure_row(run_failure());
    if (row.message != nullptr) {
        failures.message = format_text(row.message, failures.detail);
        while (!failures.message.empty() && failures.message.back() == '\n') failures.message.pop_back();
    } else {
        failures.message = format_text("Internal Error: #%u", row.code);
    }
    return failures.message;
}

int memory_exhausted() { return fail(kNoMemory); }

int cannot_write(std::string_view name) {
    if (failures.ending_with_internal_error) return 0;
    return fail(kNotWritten, name);
}

void start_failures() {
    run.failure = kNoFailure;
    failures.detail.clear();
    failures.ending_with_internal_error = false;
    failures.pending_structure_message.clear();
    failures.pending_structure_keys = 0;
    for (size_t size : kMemoryReserves)
        if (failures.memory_reserve == nullptr) failures.memory_reserve = std::malloc(size);
}

void end_failures() { give_back_memory_reserve(); }

void write_pending_structure_key() {
    if (failures.pending_structure_keys == 0) return;
    const int writes = failures.pending_structure_keys % 2 == 1 ? 1 : 2;
    failures.pending_structure_keys = 0;
    begin_keyed_changes(run.status_file_name);
    for (int i = 0; i < writes; ++i)
        set_key("Flags", "DataStructureError", failures.pending_structure_message, run.status_file_name);
    end_keyed_changes();
}

StructureTally take_structure_tally() {
    StructureTally tally{std::move(failures.pending_structure_message), failures.pending_structure_keys};
    failures.pending_structure_message.clear();
    failures.pending_structure_keys = 0;
    return tally;
}

void add_structure_tally(const StructureTally& tally, bool reported) {
    if (reported) failures.pending_structure_message = tally.message;
    failures.pending_structure_keys += tally.pending_keys;
}

const char* internal_error_name(unsigned code) {
    return code < std::size(kErrorNames) ? kErrorNames[code] : "IERR_UNKNOWN";
}

void flush_all_outputs() {
    out_flush(out_stdout);
    out_flush(out_stderr);
    for (OutStream* s : report_files)
        if (s->file) out_flush(*s);
}

int end_run(int status) {
    if (!close_report_files() && !failures.ending_with_internal_error) return end_with_failure();
    write_pending_structure_key();
    if (run_failed() && !failures.ending_with_internal_error) return end_with_failure();
    // The JSON report and the SARIF log last: they tell the exit status.
    if (!finish_machine_reports(status) && !failures.ending_with_internal_error) return end_with_failure();
    flush_all_outputs();
    return status;
}

void wait_for_key_if_asked() {
    if (!settings.wait_for_key) return;
    write_pending_structure_key();
    flush_all_outputs();
    if (out_console_is_the_process_own()) (void)std::getchar();
}

int check_report_stream() {
    if (!settings.database_mode || failures.ending_with_internal_error) return 1;
    out_flush(out_stderr);
    if (out_stderr.failed) return fail(kReportStreamFailed);
    return 1;
}

int end_with_failure() {
    const FailureRow& row = failure_row(run_failure());
    if (row.code == IERR_MEMORY) give_back_memory_reserve();
    if (run.failure == kUsage) {
        failures.ending_with_internal_error = true;
        print_usage();
        return end_run(-1);
    }
    if (row.message != nullptr && (!settings.database_mode || row.said_in_database_mode) &&
        !report_stream_failed())
        out_format(out_stderr, row.message, failures.detail);
    return internal_error(row.code);
}

int internal_error(unsigned code) {
    give_back_memory_reserve();
    failures.ending_with_internal_error = true;
    if (!settings.database_mode) {
        if (code != IERR_USAGE)
            out_format(out_stderr, "%s- Internal Error: #%u\n", settings.program_name, code);
        out_flush(out_stderr);
        wait_for_key_if_asked();
        return end_run(-1);
    }
    if (!report_stream_failed())
        out_format(out_stderr, "%08lu #############    ### ######## %u      ####   #\n",
                   run.line_number, code);
    flush_all_outputs();
    write_pending_structure_key();
    if (run.status_file_name[0] != '\0')
        set_key("Flags", "InternalError", internal_error_name(code), run.status_file_name);
    return end_run(static_cast<int>(code));
}

namespace {
constinit VARN_THREAD_LOCAL StructureSink structure_sink = nullptr;
constinit VARN_THREAD_LOCAL void* structure_context = nullptr;
}  // namespace

void use_structure_sink(StructureSink sink, void* context) {
    structure_sink = sink;
    structure_context = context;
}

int data_structure_error(std::string_view message) {
    ++run.structure_errors;
    if (structure_sink != nullptr) structure_sink(structure_context, message);
    failures.pending_structure_message = one_line(message);
    if (!settings.database_mode) {
        out_format(*streams.report, "\n%-16s Line %08lu: Data Structure Error %s\n",
                   settings.data_file_name, run.line_number, message);
        out_format(out_stderr, "\n%-16s Line %08lu: Data Structure Error, please see error file. \n",
                   settings.data_file_name, run.line_number);
        ++failures.pending_structure_keys;
        wait_for_key_if_asked();
        return settings.allow_structure_errors ? 1 : 0;
    }
    out_format(*streams.report, "%08lu #############    ### ######## %u     ####   #\n",
               run.line_number, 0u);
    out_format(streams.errors, "\n%s\n", message);
    out_format(streams.summary, "\n%s\n", message);
    return 0;
}

std::string_view last_structure_error() { return failures.pending_structure_message; }

int end_after_structure_error() {
    run.stopped_by_structure_error = true;
    if (settings.database_mode) {
        if (!close_report_files()) return end_with_failure();
        begin_keyed_changes(run.status_file_name);
        set_key("Flags", "DataStructureError", failures.pending_structure_message, run.status_file_name);
        set_key("Main", "ExitCode", "0", run.status_file_name);
        end_keyed_changes();
        if (run_failed()) return end_with_failure();
    }
    return end_run(0);
}
