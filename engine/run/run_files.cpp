// The files of a run and the check that none is both an input and an output.
#include "run/run_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "base/folder.h"
#include "lists/code_lists.h"
#include "reports/output.h"
#include "run/fatal.h"
#include "run/record_definition.h"
#include "run/settings.h"

std::string batch_file_name(std::string_view extension) {
    char batch[16];
    std::snprintf(batch, sizeof batch, "%08lu", static_cast<unsigned long>(settings.batch_number));
    return std::string(batch) + std::string(extension);
}

std::vector<RunFile> run_files() {
    std::vector<RunFile> files;
    auto add = [&files](std::string name, bool written) {
        if (!name.empty()) files.push_back({std::move(name), written});
    };
    add(std::string(settings.data_file_name), false);
    if (settings.error_texts) add(std::string(fixed_text(record.error_text_store_name)), false);
    if (record.load_postcodes) add(code_file_path("postcode.csv"), false);
    if (record.load_subjcodes) add(code_file_path("subjcode.csv"), false);
    add(std::string(fixed_text(record.valid_entries_file_name)), false);
    if (settings.database_mode) {
        add(std::string(fixed_text(record.rule_text_file_name)), false);
        add(std::string(settings.database_output_name), true);
        add(batch_file_name(fixed_text(record.summary_extension)), true);
        add(batch_file_name(fixed_text(record.errors_extension)), true);
        add(batch_file_name(fixed_text(record.warnings_extension)), true);
    } else {
        add(std::string(fixed_text(run.error_file_name)), true);
    }
    add(run.status_file_name, true);
    add(std::string(settings.json_report_name), true);
    add(std::string(settings.sarif_log_name), true);
    return files;
}

int same_file(const std::string& a, const std::string& b) {
    struct stat one, other;
    if (folder_stat(a, &one) == 0 && folder_stat(b, &other) == 0)
        return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
    return a == b;
}

namespace {

// 0 when the output is one of the inputs of the table (the failure noted).
int refuse_if_read(const std::vector<RunFile>& files, const std::string& output) {
    for (const RunFile& input : files) {
        if (input.written || !same_file(input.name, output)) continue;
        // The status key must not land in an input.
        if (same_file(input.name, run.status_file_name)) run.status_file_name[0] = '\0';
        return fail(kInputNamedAsOutput, input.name);
    }
    return 1;
}

}  // namespace

namespace {

// 1 when the two names are one file, also while neither exists yet ("r.json"
// and "./r.json").
int same_output(const std::string& a, const std::string& b) {
    return same_file(a, b) || std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// 0 when a report file of --json or --sarif is another output of the run
// too (the failure noted): the two would write over each other.
int refuse_report_as_other_output(const std::vector<RunFile>& files, std::string_view report) {
    if (report.empty()) return 1;
    const std::string name(report);
    bool seen = false;  // the report's own row
    for (const RunFile& file : files) {
        if (!file.written || !same_output(file.name, name)) continue;
        if (file.name == name && !seen) {
            seen = true;
            continue;
        }
        return fail(kOutputNamedTwice, name);
    }
    return 1;
}

}  // namespace

int refuse_input_as_output() {
    const std::vector<RunFile> files = run_files();
    for (const RunFile& file : files)
        if (file.written && !refuse_if_read(files, file.name)) return 0;
    for (std::string_view report : {settings.json_report_name, settings.sarif_log_name})
        if (!refuse_report_as_other_output(files, report)) return 0;
    return 1;
}

int refuse_input_as(const std::string& output) { return refuse_if_read(run_files(), output); }
