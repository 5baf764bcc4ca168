// Internal errors and data structure errors: the two ways a run ends before
// its normal end, with their console lines and status keys.
#include "fatal.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "keyed_file.h"
#include "output.h"
#include "record_definition.h"
#include "report.h"
#include "settings.h"

namespace {

const char* const kErrorNames[] = {
    /* 0 */ "IERR_NONE",
    /* 1 */ "IERR_USAGE",
    /* 2 */ "IERR_MINPUT",
    /* 3 */ "IERR_SWITCH",
    /* 4 */ "IERR_FINPUT",
    /* 5 */ "IERR_FOUTPUT",
    /* 6 */ "IERR_MEMORY",
};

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

// Data structure errors under -y come one after the other with no other key
// written between them, and every set_key rewrites the file reversing its
// order; so a run of n such keys leaves the file as one set_key of the last
// message does when n is odd, and as two do when n is even.  They are kept
// here and written as one or two set_key in one rewrite, so that a file of
// binary garbage does not cost a rewrite of the status file per byte.
std::string pending_structure_message;
uint64_t pending_structure_keys = 0;

// Set once internal_error has begun: the run ends with that error, and a
// write that fails on the way out (its status key, a report file) is not
// reported again.
bool ending_with_internal_error = false;
int ending_status = -1;  // the exit status of that error

// Memory set aside at start for the way out of a run that ran out of memory:
// the status key and the closing of the files need a little.  Freed when
// internal_error begins.  (The system's allocator may want a whole MiB to
// grow into, hence more than the way out itself needs; a smaller reserve
// when even that cannot be had.)
constexpr size_t kMemoryReserves[] = {size_t{2} << 20, size_t{256} << 10};
void* memory_reserve = nullptr;

void no_memory_for_new() { memory_exhausted(); }

// In database mode standard error is the report stream: once a write to it
// has failed, nothing more goes there.
bool report_stream_failed() { return settings.database_mode && out_stderr.failed; }

// The files a run writes its reports to (those of its mode are open).
OutStream* const report_files[] = {&streams.error_file, &streams.database_output, &streams.summary,
                                   &streams.errors, &streams.warnings};

// Closes the report files still open; one that could not be written whole is
// reported.
void close_report_files() {
    for (OutStream* s : report_files)
        if (s->file && !out_close(*s)) cannot_write(s->name);
    check_report_stream();
}

}  // namespace

void write_pending_structure_key() {
    if (pending_structure_keys == 0) return;
    const int writes = pending_structure_keys % 2 == 1 ? 1 : 2;
    pending_structure_keys = 0;
    begin_keyed_changes(run.status_file_name);
    for (int i = 0; i < writes; ++i)
        set_key("Flags", "DataStructureError", pending_structure_message, run.status_file_name);
    end_keyed_changes();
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

void end_process(int status) {
    close_report_files();
    write_pending_structure_key();
    flush_all_outputs();
    std::fflush(nullptr);
    std::exit(status);
}

void wait_for_key_if_asked() {
    if (!settings.wait_for_key) return;
    write_pending_structure_key();
    flush_all_outputs();
    (void)std::getchar();
}

void cannot_write(std::string_view name) {
    if (ending_with_internal_error) return;
    if (!report_stream_failed()) out_format(out_stderr, "Can't write: %s\n", name);
    internal_error(IERR_FOUTPUT);
}

void check_report_stream() {
    if (!settings.database_mode || ending_with_internal_error) return;
    out_flush(out_stderr);
    if (out_stderr.failed) internal_error(IERR_FOUTPUT);
}

void prepare_for_memory_failure() {
    for (size_t size : kMemoryReserves)
        if (memory_reserve == nullptr) memory_reserve = std::malloc(size);
    std::set_new_handler(no_memory_for_new);
}

void memory_exhausted() {
    if (ending_with_internal_error) {
        // The way out itself ran short: what stands in the console buffers
        // goes, and the run ends with the error it was ending with.
        out_flush(out_stdout);
        out_flush(out_stderr);
        std::_Exit(ending_status);
    }
    internal_error(IERR_MEMORY);
}

void internal_error(unsigned code) {
    std::free(memory_reserve);
    memory_reserve = nullptr;
    ending_with_internal_error = true;
    if (!settings.database_mode) {
        ending_status = -1;
        if (code != IERR_USAGE)
            out_format(out_stderr, "%s- Internal Error: #%u\n", settings.program_name, code);
        out_flush(out_stderr);
        wait_for_key_if_asked();
        end_process(-1);
    }
    ending_status = static_cast<int>(code);
    if (!report_stream_failed())
        out_format(out_stderr, "%08lu #############    ### ######## %u      ####   #\n",
                   run.line_number, code);
    flush_all_outputs();
    write_pending_structure_key();
    if (run.status_file_name[0] != '\0')
        set_key("Flags", "InternalError", internal_error_name(code), run.status_file_name);
    end_process(static_cast<int>(code));
}

void data_structure_error(std::string_view message) {
    if (!settings.database_mode) {
        out_format(*streams.report, "\n%-16s Line %08lu: Data Structure Error %s\n",
                   settings.data_file_name, run.line_number, message);
        out_format(out_stderr, "\n%-16s Line %08lu: Data Structure Error, please see error file. \n",
                   settings.data_file_name, run.line_number);
        pending_structure_message = one_line(message);
        ++pending_structure_keys;
        wait_for_key_if_asked();
        if (!settings.allow_structure_errors) end_process(0);
        return;
    }
    out_format(*streams.report, "%08lu #############    ### ######## %u     ####   #\n",
               run.line_number, 0u);
    out_format(streams.errors, "\n%s\n", message);
    out_format(streams.summary, "\n%s\n", message);
    close_report_files();
    begin_keyed_changes(run.status_file_name);
    set_key("Flags", "DataStructureError", one_line(message), run.status_file_name);
    set_key("Main", "ExitCode", "0", run.status_file_name);
    end_keyed_changes();
    end_process(0);
}
