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
#include "run/record_definition.h"
#include "run/run_files.h"
#include "run/settings.h"
#include "run/validate.h"

namespace {

// The data file, read in blocks.
VARN_THREAD_LOCAL LineReader data_file;

using ascii::is_white;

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

// How the line ends and where its text ends.  A line loses only a real line
// feed and the carriage returns before it; those carriage returns still count
// in the line length.  Returns the length of the text proper.
int32_t take_line_end(char* line, size_t length) {
    run.line_length = static_cast<int32_t>(length);
    if (length == 0 || line[length - 1] != '\n') return run.line_length;
    line[length - 1] = '\0';
    run.line_length = static_cast<int32_t>(length - 1);
    int32_t text_end = run.line_length;
    while (text_end > 0 && (line[text_end - 1] == '\r' || line[text_end - 1] == '\n'))
        line[--text_end] = '\0';
    return text_end;
}

// The character check and the checksum, byte by byte: reports every illegal
// character (code below 32 or above 127).  Answers 0 when a report stops the
// run.
int check_characters_slowly(const char* line, int32_t text_end) {
    int8_t sum = run.checksum;
    for (int32_t p = 0; p < text_end; ++p) {
        unsigned char c = static_cast<unsigned char>(line[p]);
        if (c < 32 || c > 127) {
            run.checksum = sum;
            std::string message = format_text(
                "\nIllegal character (%c) in Data File, Line %lu at position %d.\n"
                "Processing terminated due to illegal character.\n",
                static_cast<char>(c), run.line_number, p + 1);
            if (!data_structure_error(message)) return 0;
        }
        if (!is_white(c)) sum = static_cast<int8_t>(sum ^ static_cast<int8_t>(c));
    }
    run.checksum = sum;
    return 1;
}

// The same, sixteen or eight bytes at a time for a line without illegal
// characters: in such a line the only white space is the blank, so the
// checksum is the XOR of all bytes with the blanks taken out.  Answers 1 when
// the line's text was plain (no byte below 32 or above 127: in particular no
// NUL), 0 when it was not, and -1 when a data structure error stops the run.
int check_characters(const char* line, int32_t text_end) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t xor_all = 0, bad = 0;
    int32_t p = 0;
#if VARN_SSE2
    {
        const __m128i blank = _mm_set1_epi8(' ');
        const __m128i first_printable = _mm_set1_epi8(32);
        __m128i xor_vector = _mm_setzero_si128();
        __m128i bad_vector = _mm_setzero_si128();
        for (; p + 16 <= text_end; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p));
            xor_vector = _mm_xor_si128(xor_vector, _mm_andnot_si128(_mm_cmpeq_epi8(v, blank), v));
            // Signed bytes: below 32 means 0 to 31 or 128 to 255.
            bad_vector = _mm_or_si128(bad_vector, _mm_cmplt_epi8(v, first_printable));
        }
        if (p < text_end) {
            // The last 1 to 15 bytes, in one load: the line buffer holds 16
            // bytes past any line end, and the lanes past the text are masked.
            alignas(16) static constexpr signed char kLanes[32] = {
                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
            const __m128i in_text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes + 16 - (text_end - p)));
            const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p)), in_text);
            xor_vector = _mm_xor_si128(xor_vector, _mm_andnot_si128(_mm_cmpeq_epi8(v, blank), v));
            bad_vector = _mm_or_si128(bad_vector, _mm_and_si128(_mm_cmplt_epi8(v, first_printable), in_text));
            p = text_end;
        }
        if (_mm_movemask_epi8(bad_vector) != 0) bad = kHigh;
        xor_vector = _mm_xor_si128(xor_vector, _mm_srli_si128(xor_vector, 8));
        xor_all = static_cast<uint64_t>(_mm_cvtsi128_si64(xor_vector));
    }
#endif
    for (; p + 8 <= text_end; p += 8) {
        const uint64_t w = word_at(line + p);
        bad |= (w - repeated_byte(' ')) | w;  // high bit: byte below 32 or above 127
        xor_all ^= w & ~((bytes_equal(w, ' ') >> 7) * 0xff);  // the blanks taken out
    }
    for (; p < text_end; ++p) {
        const unsigned char c = static_cast<unsigned char>(line[p]);
        if (c < 32 || c > 127) bad |= kHigh;
        if (c != ' ') xor_all ^= c;
    }
    // A byte of 32 or more borrows nothing, so a set high bit means trouble.
    if (bad & kHigh) return check_characters_slowly(line, text_end) ? 0 : -1;
    uint64_t folded = xor_all ^ (xor_all >> 32);
    folded ^= folded >> 16;
    folded ^= folded >> 8;
    run.checksum = static_cast<int8_t>(run.checksum ^ static_cast<int8_t>(folded & 0xff));
    return 1;
}

// The first field's text (cut to its width) as the line stands before it is
// split, at most 7 characters: where the last split put the field's start,
// up to the first NUL.
void copy_first_field(char (&first_field)[8]) {
    const FLD& f = record.field_table[0];
    const int32_t start = current_line.starts[0];
    const int offset = start >= 0 && start < kLineBufferAllocated ? start : kEmptyFieldOffset;
    const char* p = run.line_buffer + offset;
    const int max = f.width < 7 ? f.width : 7;
    int n = 0;
    while (n < max && p[n] != '\0') {
        first_field[n] = p[n];
        ++n;
    }
    first_field[n] = '\0';
}

// Splits the line by the input type and checks the number of fields.  `plain`:
// every byte of the line length is from 32 to 127.  Answers 0 when a data
// structure error stops the run.
int split_and_count(const char* first_field, bool plain) {
    // A record may allow lines a field short (neither record of this system
    // does).  A line is held to its field count only when the first field's
    // third character is "0", as in "71040".
    const int allowance = record.short_line_allowance;
    const bool counted = first_field[0] && first_field[1] && first_field[2] == '0';
    if (run.line_length == 0) {
        if (!data_structure_error(format_text("Zero length line(ln= %08lu) in Data File.", run.line_number)))
            return 0;
        view_uncut_line();  // (with -y the fields of the empty line are still validated)
        return 1;
    }
    switch (settings.input_type) {
        case kCommaSeparated: {
            int n = split_comma_separated(record.field_table, current_line.starts, record.field_count,
                                          run.line_buffer, plain ? run.line_length : -1);
            if (n == -1 && !data_structure_error("Illegal character (\") in Data File\n")) return 0;
            if (n + allowance < record.field_count && counted &&
                !data_structure_error(format_text("Only %d fields in Line %08lu\n", n, run.line_number)))
                return 0;
            break;
        }
        case kTabSeparated:
            split_tab_separated(run.line_buffer);
            break;
        case kFixedLength: {
            int n = plain ? count_full_plain_fields(run.line_buffer) : count_full_fields(run.line_buffer);
            if (n + allowance < record.field_count && counted &&
                !data_structure_error(format_text("Only %d full field(s) in Line %08lu\n", n, run.line_number)))
                return 0;
            break;
        }
    }
    return 1;
}

// A field that a normal run validates, with its rule function.
struct PlannedField {
    int index;
    RuleFunction rule_function;
};

// The fields a normal run validates, in field order (the -i marks do not
// change during the run).
std::vector<PlannedField> plan_fields() {
    std::vector<PlannedField> plan;
    for (int i = 0; i < record.field_count; ++i)
        if (field_is_validated(i)) plan.push_back({i, record.field_table[i].rule_function});
    return plan;
}

// Validates the planned fields of the current line, as validate_field does
// field by field: one loop for -v and one without, so that neither tests -v
// for each field.
template <bool verbose>
void validate_plan(const std::vector<PlannedField>& plan) {
    const RuleEntry* const rules = record.rule_table;
    for (const PlannedField& field : plan) {
        run.current_field_index = field.index;
        apply_rule_function(field.index, field.rule_function, rules, verbose);
    }
}

void validate_planned_fields(const std::vector<PlannedField>& plan) {
    if (settings.verbose) validate_plan<true>(plan);
    else validate_plan<false>(plan);
}

// How the line loop ended.
enum LoopEnd { kLinesDone, kStoppedByStructureError, kStoppedByFailure };

LoopEnd line_loop() {
    const std::vector<PlannedField> plan = plan_fields();
    if (settings.input_type == kFixedLength) prepare_fixed_layout();
    if (settings.database_mode) prepare_database_form();
    char* line = run.line_buffer;
    size_t length = 0;
    size_t dirty = 0;  // bytes of the buffer that the last line used
    run.line_number = 1;
    ReadResult got = reader_next(data_file, line, kLinePiece, &length);
    while (got == kReadLine) {
        dirty = length + 1;
        if (run_failed()) return kStoppedByFailure;  // (out of memory)
        if (settings.max_errors != 0 && run.error_count >= settings.max_errors) {
            run.stopped_at_limit = true;
            break;
        }
        run.line_offset = data_file.piece_offset;
        run.lines_read = run.line_number;
        const uint32_t errors_before = run.error_count;

        start_line();
        int32_t text_end = take_line_end(line, length);
        const int checked = check_characters(line, text_end);
        if (checked < 0) return kStoppedByStructureError;
        const bool plain = checked != 0;
        // A NUL byte ends the line's text; what follows it reads as empty.
        // (A plain text holds no NUL.)
        size_t real = plain ? static_cast<size_t>(text_end) : std::strlen(line);
        if (static_cast<int32_t>(real) < text_end) {
            std::memset(line + real, 0, length - real);
            run.line_length = static_cast<int32_t>(real);
        }

        char first_field[8];
        copy_first_field(first_field);
        if (!split_and_count(first_field, plain && real == static_cast<size_t>(run.line_length)))
            return kStoppedByStructureError;

        if (run.line_number == 1) {
            std::string_view inst = field_text_view(1);
            size_t k = inst.size() < sizeof run.institution_identifier - 1
                           ? inst.size()
                           : sizeof run.institution_identifier - 1;
            std::memcpy(run.institution_identifier, inst.data(), k);
            run.institution_identifier[k] = '\0';
        }

        if (settings.database_mode) {
            write_database_line(streams.database_output);
        } else if (!settings.validate_nothing) {
            validate_planned_fields(plan);
        }

        if (!settings.quiet) {
            if ((run.line_number - 1) % 50 == 0)
                out_format(out_stdout, "\n%08lu: ", run.line_number - 1);
            out_char(out_stdout, run.error_count == errors_before ? '.' : 'X');
        }

        ++run.line_number;
        if (settings.max_errors != 0 && run.error_count > settings.max_errors &&
            !settings.database_mode)
            out_write(out_stdout,
                      "\nThe maximum number of errors has been exceeded.\nProcessing will be "
                      "terminated.\n");

        std::memset(line, 0, dirty);
        got = reader_next(data_file, line, kLinePiece, &length);
    }
    if (got == kReadFailed) {
        fail(kDataFileNotRead, settings.data_file_name);
        return kStoppedByFailure;
    }
    return run_failed() ? kStoppedByFailure : kLinesDone;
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
