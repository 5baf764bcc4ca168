#!/usr/bin/env python3
"""Writes the m_* end-to-end case folders: the switches of the JSON report
and the SARIF log refused, and their files that cannot be opened or written.

Every expected file is worked out here from the formats of the system, with
the helpers of f_cases.py; the program is never run.  Re-run after editing:
    python3 tests/e2e/cases/m_cases.py
(What the reports themselves hold is checked by
tests/machine_reports/check_reports.py against the other outputs.)
"""
import os
import shutil

from f_cases import (DB_FILES, HEADER, HERE, ONLY_RECID_TERMS, Keyed, argv_of, banner, checksum_of, cline,
                     closing_keys, crlf, filler_internal, internal, internal_status, opening_keys, processing,
                     read_lines, run_stdout, std_inputs, write_case)

DATA = cline() + b"\n"
OLD_ERRORS = b"an error file of an earlier run\r\n"
OLD_STATUS = b"[Main]\r\nNumberOfErrors=3\r\n\r\n"


def cases_refused_switches():
    # A switch of two dashes whose file name is missing, a second --json or
    # --sarif, a name no such switch has: the command line is refused
    # before anything is opened, code 3, no file written.
    rows = [
        ("m_json_empty_name", "--json=", b"No file name in switch: --json=\n"),
        ("m_sarif_without_name", "--sarif", b"No file name in switch: --sarif\n"),
        ("m_json_given_twice", "--json=a.json --json=b.json", b"Switch given twice: --json=b.json\n"),
        ("m_json_same_name_twice", "--json=a.json --json=a.json", b"Switch given twice: --json=a.json\n"),
        ("m_long_switch_unknown", "--jsn=a.json", b"Unknown command line switch: --jsn=a.json\n"),
    ]
    for name, switches, message in rows:
        write_case(name, "71040 data.csv " + switches, inputs=std_inputs(DATA), stderr=message + internal(3),
                   status=255, absent=("71040.INF", "71040.err", "a.json", "b.json"))
    # In database mode (-f before the switch) the message is not written.
    write_case("m_db_json_empty_name", "71040 data.csv -f5 -odb.out --json=", inputs=std_inputs(DATA, DB_FILES),
               stderr=filler_internal(0, 3), status=3, absent=("00000005.INF", "db.out"))


def cases_refused_files():
    # A report file that is an input of the run is refused as any output
    # that names an input; one that is another output of the run (the other
    # report, the error file) is refused too: code 3, every file left as it
    # was.  "./r.json" is r.json, though neither exists yet.
    def refused(message):
        return banner() + message + internal(3)

    keep = {"71040.err": OLD_ERRORS, "71040.INF": OLD_STATUS}
    rows = [
        ("m_json_names_data_file", "--json=data.csv", b"Can't use data.csv for both input and output\n",
         {"data.csv": DATA}),
        ("m_sarif_names_valid_entries", "--sarif=71040va.csv",
         b"Can't use 71040va.csv for both input and output\n", {}),
        ("m_json_and_sarif_one_file", "--json=r.json --sarif=./r.json", b"Can't use r.json for two outputs\n", {}),
        ("m_json_names_error_file", "--json=71040.err", b"Can't use 71040.err for two outputs\n", {}),
        ("m_sarif_names_status_file", "--sarif=71040.INF", b"Can't use 71040.INF for two outputs\n", {}),
    ]
    for name, switches, message, files in rows:
        write_case(name, "71040 data.csv " + switches, inputs=std_inputs(DATA, keep), stderr=refused(message),
                   status=255, files={**keep, **files}, absent=("r.json",))


def cases_unwritable():
    # A report file that cannot be opened ends the run as the error file
    # does, with code 5, before anything is emptied or read: the error file
    # and the status file of the earlier run stay as they were.
    keep = {"71040.err": OLD_ERRORS, "71040.INF": OLD_STATUS}
    write_case("m_json_cannot_be_opened", "71040 data.csv --json=no/r.json " + ONLY_RECID_TERMS,
               inputs=std_inputs(DATA, keep), stdout=processing(b"data.csv"),
               stderr=banner() + b"Can't open: no/r.json\n" + internal(5), status=255, files=keep)
    write_case("m_sarif_is_a_folder", "71040 data.csv --sarif=r.sarif " + ONLY_RECID_TERMS,
               inputs=std_inputs(DATA, keep), setup="mkdir r.sarif\n", stdout=processing(b"data.csv"),
               stderr=banner() + b"Can't open: r.sarif\n" + internal(5), status=255, files=keep)
    # Database mode says it too, on the report stream, then its filler line;
    # the batch's status file gets Flags/InternalError; the batch's files are
    # made but not written.
    write_case("m_db_json_cannot_be_opened", "71040 data.csv -f5 -odb.out --json=no/r.json",
               inputs=std_inputs(DATA, DB_FILES),
               stderr=b"Can't open: no/r.json\n" + filler_internal(0, 5), status=5,
               files={"00000005.INF": internal_status(b"IERR_FOUTPUT", opened=False), "db.out": b"",
                      "00000005.SUMMARY": b"", "00000005.ERRORS": b"", "00000005.WARNINGS": b""})

    # A report that cannot be written whole is a failed write of a report
    # file: the run's other outputs are all there (the error file, the
    # totals, the status file's keys), then "Can't write" and code 5.
    cmd = "71040 data.csv --json=/dev/full " + ONLY_RECID_TERMS
    seen = read_lines(DATA)
    status = closing_keys(opening_keys(Keyed()), argv_of(cmd), len(seen), 0, 0, checksum_of(seen))
    write_case("m_json_write_fails", cmd, inputs=std_inputs(DATA), stdout=run_stdout([b"."], 0),
               stderr=banner() + b"Can't write: /dev/full\n" + internal(5), status=255,
               files={"71040.err": crlf(HEADER), "71040.INF": status.text()})


def main():
    for name in os.listdir(HERE):
        if name.startswith("m_") and os.path.isdir(os.path.join(HERE, name)):
            shutil.rmtree(os.path.join(HERE, name))
    cases_refused_switches()
    cases_refused_files()
    cases_unwritable()


if __name__ == "__main__":
    main()
