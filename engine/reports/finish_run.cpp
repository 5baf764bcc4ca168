// The end of a run: the totals on the console, the run's results in the status
// file, the update of the institution's control file (-c) and the notes on
// what the user still has to add to that control file.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "reports/finish_run.h"
#include "reports/output.h"
#include "run/fatal.h"
#include "run/keyed_file.h"
#include "run/record_definition.h"
#include "run/run_files.h"
#include "run/settings.h"

namespace {

// Pending actions of the control file.
constexpr unsigned kActionName = 1;
constexpr unsigned kActionEmail = 2;
constexpr unsigned kActionTelephone = 4;
constexpr unsigned kActionFax = 8;

struct ContactKey {
    const char* key;
    const char* echo;
    unsigned action;
};

constexpr ContactKey kContactKeys[] = {
    {"Name", "    Name=%s\n", kActionName},
    {"Email", "    Email=%s\n", kActionEmail},
    {"Telephone", "    Telephone=%s\n", kActionTelephone},
    {"Fax", "    Fax=%s\n", kActionFax},
};

std::string number_text(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lu", value);
    return text;
}

// The control file name is made from the identifier: only A-Z, a-z and 0-9.
bool usable_in_file_name(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

// Updates the control file; returns the pending actions.  The changes are
// written in one rewrite, so that the file holds either all of them or, when
// it cannot be written, none.
unsigned update_control_file(const std::string& institution, const std::string& records,
                             const std::string& checksum) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%03u.ctl", institution.c_str(),
                  static_cast<unsigned>(record.record_number));
    const std::string file(name);
    if (!refuse_input_as(file)) return 0;

    begin_keyed_changes(file);
    set_key("Institution", "VARNID", institution, file);
    set_key("Data", "RecordType", std::string(fixed_text(record.record_type_code)), file);
    out_format(out_stdout, "\nUpdating Control File %s...\n", file);

    const std::string format = settings.input_type == kCommaSeparated ? "csv" : "asc";
    set_key("Data", "Format", format, file);
    out_format(out_stdout, "    Format=%s\n", format);
    set_key("Control", "NumberOfRecords", records, file);
    out_format(out_stdout, "    NumberOfRecords=%s\n", records);
    set_key("Control", "Checksum", checksum, file);
    out_format(out_stdout, "    Checksum=%s\n", checksum);
    set_key("Control", "AutoControl", "True", file);

    char value[32];
    if (get_key("Control", "Transaction", "", value, sizeof value, file) == 0) {
        set_key("Control", "Transaction", "Create", file);
        out_format(out_stdout, "    Transaction=%s\n", "Create");
    }
    unsigned pending = 0;
    for (const ContactKey& contact : kContactKeys) {
        if (get_key("Contact", contact.key, "", value, sizeof value, file) == 0) {
            set_key("Contact", contact.key, "", file);
            out_format(out_stdout, contact.echo, "");
            pending |= contact.action;
        }
    }
    end_keyed_changes();
    return pending;
}

void write_action_notes(unsigned pending) {
    if (pending == 0) return;
    out_write(out_stdout, "\nNote - the following action(s) need to be taken.\n");
    if (pending & kActionName) {
        out_write(out_stdout, "    Edit the control file to include a Contact Name.\n");
    }
    if (pending & kActionTelephone) {
        out_write(out_stdout, "    Edit the control file to include a Contact Telephone #.\n");
    }
    if ((pending & kActionEmail) && (pending & kActionFax)) {
        out_write(out_stdout, "    Edit the control file to include either a Contact Email or Fax #.\n");
    }
}

}  // namespace

int finish_run(int argc, const char* const* argv) {
    const unsigned long lines = run.line_number;
    const unsigned long elapsed = static_cast<uint32_t>(run.end_time - run.start_time);
    const unsigned long per_second = elapsed != 0 ? lines / elapsed : lines;
    // The checksum byte, sign-extended to 32 bits and printed unsigned.
    const std::string checksum =
        number_text(static_cast<uint32_t>(static_cast<int32_t>(run.checksum)));
    const std::string records = number_text(lines);
    const std::string status_file(fixed_text(run.status_file_name));

    if (!settings.database_mode) {
        const std::string_view error_file = fixed_text(run.error_file_name);
        out_format(out_stdout, "\n\nComplete. %lu lines from %s were processed \n", lines,
                   settings.data_file_name);
        out_format(out_stdout, "%lu seconds elapsed. %lu records/second.\n", elapsed, per_second);
        out_format(out_stdout, "%lu Errors in %s\n", static_cast<unsigned long>(run.error_count),
                   error_file);
        out_format(out_stdout, "%lu Warnings in %s\n",
                   static_cast<unsigned long>(run.warning_count), error_file);
    }

    // The run's results reach the status file in one rewrite: all of them or
    // none.  (Database mode, which adds the exit code, never updates a
    // control file, so that key comes last as it would after one.)
    begin_keyed_changes(status_file);
    set_key("Main", "NumberOfRecords", records, status_file);
    set_key("Main", "NumberOfErrors", number_text(run.error_count), status_file);
    set_key("Main", "NumberOfWarnings", number_text(run.warning_count), status_file);
    set_key("Main", "Checksum", checksum, status_file);
    set_key("Time", "SecondsElapsed", number_text(elapsed), status_file);
    // The key's name is the system's own; it holds records per second.
    set_key("Time", "SecondsPerRecord", number_text(per_second), status_file);
    for (int i = 0; i < argc; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Arg%03u", static_cast<unsigned>(i));
        set_key("Args", key, argv[i] ? argv[i] : "", status_file);
    }
    set_key("Args", "nArgs", number_text(static_cast<unsigned long>(argc)), status_file);
    if (settings.database_mode) set_key("Main", "ExitCode", run.error_count == 0 ? "1" : "0", status_file);
    end_keyed_changes();
    if (run_failed()) return 0;

    unsigned pending = 0;
    if (settings.update_control_file) {
        const std::string institution(fixed_text(run.institution_identifier));
        if (usable_in_file_name(institution)) {
            pending = update_control_file(institution, records, checksum);
        } else {
            out_format(out_stdout,
                       "\nControl file not updated: institution identifier \"%s\" is not usable "
                       "in a file name.\n",
                       institution);
        }
    }

    if (run_failed()) return 0;
    if (!settings.database_mode) write_action_notes(pending);
    return 1;
}
