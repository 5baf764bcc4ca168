// The driver: start-up, the line loop over the data file, the end of run.
#include "run/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/bits.h"
#include "base/folder.h"
#include "base/simd.h"
#include "base/thread_local.h"
#include "input/field_access.h"
#include "input/line_reader.h"
#include "lists/code_lists.h"
#include "lists/error_texts.h"
#include "reports/database_form.h"
#include "reports/finish_run.h"
#include "reports/machine_reports.h"
#include "reports/output.h"
#include "reports/report.h"
#include "run/fatal.h"
#include "run/keyed_file.h"
#include "run/line_loop.h"
#include "run/parallel.h"
#include "run/record_definition.h"
#include "run/run_files.h"
#include "run/settings.h"
#include "run/validate.h"

namespace {

// The data file, read in blocks.
VARN_THREAD_LOCAL LineReader data_file;

uint32_t now() { return static_cast<uint32_t>(std::time(nullptr)); }

// Database mode forces these settings whatever the command line said.
void force_database_settings() {
    settings.verbose = false;
    settings.raw_output = true;
    settings.error_texts = true;
    settings.update_control_file = false;
    settings.wait_for_key = false;
    settings.validate_nothing = false;
    settings.diagnostic_level = 0;
    settings.quiet = true;
    settings.allow_structure_errors = false;
    settings.output_format = kOutputFixed;
}

void write_banner() {
    out_write(out_stderr, "VARN Record Validation Program\n");
    out_format(out_stderr, "%s.\n", settings.program_name);
    out_format(out_stderr, "Validation Rules Version %s\n", record.rules_version);
    out_format(out_stderr, "Date written: %s\n", record.date_written);
    diagnostic_print(format_text("Sizeof FLD:%u\n", kReportedFldSize), 1);
}

// The status file: the record type code + ".INF", or in database mode the
// batch number + ".INF".
void name_status_file() {
    const std::string name = settings.database_mode
                                 ? batch_file_name(fixed_text(record.status_extension))
                                 : std::string(fixed_text(record.record_type_code)) + ".INF";
    std::snprintf(run.status_file_name, sizeof run.status_file_name, "%s", name.c_str());
}

// The report files opened so far, held against other runs and not yet
// emptied: every one is opened before any is emptied, so that a run refused
// because another is writing one of them changes none.
VARN_THREAD_LOCAL OutStream* held_outputs[6];
VARN_THREAD_LOCAL bool created_outputs[6];
VARN_THREAD_LOCAL int held_output_count = 0;

// Another run is writing the file: the files this run made for itself go
// again, and the run is to end with IERR_FOUTPUT, leaving the other run's
// status file alone.  Answers 0.
int another_run_is_writing(std::string_view name) {
    for (int i = 0; i < held_output_count; ++i) {
        if (!created_outputs[i]) continue;
        const std::string made(held_outputs[i]->name.view());
        out_close(*held_outputs[i]);
        folder_unlink(made);
    }
    run.status_file_name[0] = '\0';
    return fail(kAnotherRunWriting, name);
}

// Opens a report file (out_open_held); 0 when it cannot be opened (with the
// failure noted when another run holds it).
int hold_output(OutStream& stream, std::string_view name) {
    bool created = false;
    switch (out_open_held(stream, name, &created)) {
        case kOutputBusy: return another_run_is_writing(name);
        case kOutputNotOpened: return 0;
        case kOutputHeld: break;
    }
    held_outputs[held_output_count] = &stream;
    created_outputs[held_output_count] = created;
    ++held_output_count;
    return 1;
}

// Empties the report files held, once all of them are open; 0 when one
// cannot be emptied (the failure noted as `failure`).
int empty_held_outputs(Failure failure) {
    for (int i = 0; i < held_output_count; ++i)
        if (!out_empty(*held_outputs[i])) return fail(failure, held_outputs[i]->name);
    return 1;
}

// The JSON report and the SARIF log, when the switches name them: held with
// the other report files, and emptied with them.
int hold_machine_reports() {
    const struct {
        OutStream* stream;
        std::string_view name;
    } files[] = {{&streams.json_report, settings.json_report_name}, {&streams.sarif_log, settings.sarif_log_name}};
    for (const auto& f : files)
        if (!f.name.empty() && !hold_output(*f.stream, f.name)) return fail(kReportFileNotOpened, f.name);
    return 1;
}

int open_streams_normal() {
    out_format(out_stdout, "Processing data file %s.\n", settings.data_file_name);
    if (!reader_open(data_file, settings.data_file_name)) return fail(kDataFileNotOpened, settings.data_file_name);
    if (!hold_output(streams.error_file, run.error_file_name)) return fail(kErrorFileNotOpened, run.error_file_name);
    streams.report = &streams.error_file;
    if (!hold_machine_reports()) return 0;
    return empty_held_outputs(kErrorFileNotOpened);
}

int open_streams_database() {
    if (!reader_open(data_file, settings.data_file_name)) return fail(kDataFileNotOpened, settings.data_file_name);
    streams.report = &out_stderr;
    if (!hold_output(streams.database_output, settings.database_output_name))
        return fail(kDatabaseOutputNotOpened, settings.database_output_name);
    if (!open_rule_text_file(record.rule_text_file_name))
        return fail(kBatchFileNotOpened, fixed_text(record.rule_text_file_name));
    struct {
        OutStream* stream;
        const char* extension;
    } files[] = {{&streams.summary, record.summary_extension},
                 {&streams.errors, record.errors_extension},
                 {&streams.warnings, record.warnings_extension}};
    for (auto& f : files) {
        const std::string name = batch_file_name(f.extension);
        if (!hold_output(*f.stream, name)) return fail(kBatchFileNotOpened, name);
    }
    if (!hold_machine_reports()) return 0;
    return empty_held_outputs(kBatchFileNotOpened);
}

// Closes a report file; 0 when its writes failed (noted as kNotWritten).
int close_checked(OutStream& stream) {
    if (!out_close(stream)) return cannot_write(stream.name);
    return 1;
}

// The line loop over the whole data file, from its first line: on several
// threads when the file is large enough that it pays (run/parallel.h).
LoopEnd line_loop() {
    run.line_number = 1;
#if VARN_THREADS
    if (const unsigned threads = line_loop_threads(data_file); threads > 1) return parallel_line_loop(data_file, threads);
#endif
    return validate_lines(data_file);
}

// Deletes the status file left by an earlier run; a directory of that name is
// not a status file and stays (the keys then cannot be written).  The
// temporary files that killed runs left here go too.
void remove_status_file() {
    struct stat info;
    if (folder_stat(run.status_file_name, &info) == 0 && !S_ISDIR(info.st_mode))
        folder_unlink(run.status_file_name);
    remove_dead_keyed_temporaries();
}

// A calling program may start this one with standard input, output or error
// closed.  Each closed one is opened on /dev/null before anything else, so
// that no file the run opens takes its number (and the console lines then
// land in that file).  0 when one cannot be (the failure noted).
int open_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower numbers are open, so the lowest free one is fd.
        const int got = open("/dev/null", O_RDWR);
        if (got == fd) continue;
        if (got < 0 || dup2(got, fd) != fd) return fail(kStandardStreamNotOpened);
        close(got);
    }
    return 1;
}

// The run from its command line to its end; answers the exit status.
int run_steps(int argc, const char* const* argv, const char* folder) {
    run.start_time = now();
    settings.program_name = argc > 0 && argv[0] ? argv[0] : "";
    out_stderr.unbuffered = true;
    // (Only a program's own standard streams are its to mend.)
    if (out_console_is_the_process_own() && !open_closed_standard_streams()) return end_with_failure();
    if (!read_command_line(argc, argv)) return end_with_failure();
    if (!use_folder(folder)) {
        fail(kFolderNotOpened, folder);
        return end_with_failure();
    }

    if (settings.database_mode) {
        force_database_settings();
        // Standard error is the report stream.
        out_stderr.unbuffered = false;
        out_stderr.stop_at_failure = true;
    } else {
        write_banner();
    }

    name_status_file();
    choose_code_file_paths();
    if (!refuse_input_as_output()) return end_with_failure();
    if (!(settings.database_mode ? open_streams_database() : open_streams_normal())) return end_with_failure();
    begin_machine_reports(argc, argv, data_file);

    remove_status_file();
    if (!list_loader()) return end_with_failure();
    write_report_header();
    write_machine_report_heads();
    begin_keyed_changes(run.status_file_name);
    if (!settings.database_mode) set_key("Main", "Version", program_version, run.status_file_name);
    set_key("Main", "RulesVersion", record.rules_version, run.status_file_name);
    set_key("Main", "DateWritten", record.date_written, run.status_file_name);
    end_keyed_changes();
    if (run_failed()) return end_with_failure();

    switch (line_loop()) {
        case kLinesDone: break;
        case kStoppedByStructureError: return end_after_structure_error();
        case kStoppedByFailure: return end_with_failure();
    }
    run.lines_done = true;
    write_pending_structure_key();
    if (run_failed()) return end_with_failure();

    // End of run.
    --run.line_number;
    take_data_file_digest();
    reader_close(data_file);
    if (settings.database_mode) {
        write_rules_summary(record.rule_table, record.field_table);
        if (run_failed()) return end_with_failure();
        close_rule_text_file();
        if (!close_checked(streams.database_output) || !close_checked(streams.summary) ||
            !close_checked(streams.errors) || !close_checked(streams.warnings) || !check_report_stream())
            return end_with_failure();
    } else if (!close_checked(streams.error_file)) {
        return end_with_failure();
    }
    run.end_time = now();
    if (!finish_run(argc, argv)) return end_with_failure();
    if (settings.error_texts) release_error_texts();
    wait_for_key_if_asked();
    return end_run(run.error_count == 0 ? 1 : 0);
}

// Memory ran out where the standard library asks for it (a text growing):
// the run ends with IERR_MEMORY, as far as the memory left allows.
int end_out_of_memory() {
    memory_exhausted();
    try {
        return end_with_failure();
    } catch (const std::bad_alloc&) {
        out_flush(out_stdout);
        out_flush(out_stderr);
        return settings.database_mode ? static_cast<int>(IERR_MEMORY) : -1;
    }
}

// What a run changes, as a new run finds it.
void start_run() {
    start_run_state();
    settings = Settings();
    current_line = LineState();
    start_failures();
    start_console();
    start_reports();
    forget_keyed_changes();
    held_output_count = 0;
}

// Gives back what the run took: the files it left open, the locks, the
// lists and their memory.
void release_run() {
    reader_close(data_file);
    release_reports();
    release_error_texts();
    close_rule_text_file();
    release_code_lists();
    release_pool();
    out_release_held();
    leave_folder();
    end_failures();
}

}  // namespace

void diagnostic_print(std::string_view text, unsigned level) {
    if (level <= settings.diagnostic_level) out_format(out_stdout, "%s\n", text);
}

int run_validator(int argc, const char* const* argv, const char* folder) {
    start_run();
    int status;
    try {
        status = run_steps(argc, argv, folder);
    } catch (const std::bad_alloc&) {
        status = end_out_of_memory();
    }
    release_run();
    return status;
}
