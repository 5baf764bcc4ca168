"""The Python module varn over the build's libvarn.so (VARN_LIBRARY, set by
ctest with PYTHONPATH and VARN_TEST_DATA, the build's data folder).

Every expected finding is the sample's as data/samples/EXPECTED.md lists
it, with the field's value copied from the sample line, its number from the
record reference and its texts from the shipped error texts and rule texts.
"""

import os
import re
import shutil
import subprocess
import sys
import threading
import types

import pytest

import varn
from varn import _library

DATA = os.environ.get("VARN_TEST_DATA", "")

BANNER = b"VARN Record Validation Program\n"

# line, STAFFID, field number, field name, rule, severity, value, short text
CONTRACT_ERRORS = [
    (3, "0210120001259", 4, "STAFFID", 29024, 99, "0210120001259", "STAFFID check digit wrong"),
    (6, "0610120001566", 1, "RECID", 29018, 99, "71040", "TERMS=3 needs RECID 71140"),
    (9, "0410120001872", 9, "CONFTE", 29035, 99, "000.0", "CONFTE 000.0, open contract"),
    (12, "0910120002173", 14, "PSCAG", 29045, 99, "099.0", "SOBS 01: SSOBS 01, PSCAG 100.0"),
    (14, "9610120002313", 16, "SPOINT", 29049, 99, "I05", "SPOINT not a valid code"),
    (19, "0210120002864", 23, "ENDCON", 29089, 99, "20050301", "ENDCON before STARTCON"),
    (22, "0510120003161", 28, "CCENTRE2", 29072, 99, "XX", "CCENTRE2 XX but ACT2 not XX"),
    (24, "0710120003305", 26, "CCPROP1", 29095, 99, "033.3", "CCPROP1-3 sum not 99.7-100.3"),
    (27, "9010120003617", 3, "CAMPID", 29412, 99, "0", "CAMPID not A-Z or 1-9"),
    (27, "9010120003617", 23, "ENDCON", 29063, 99, "20060801", "ENDCON after 20060731"),
]
CONTRACT_WARNING = (17, "0010120002620", 17, "SALREF", 29100, 9, "0000999", "SALREF below 0001000")
PERSON_ERRORS = [
    (3, "X210120001258", 3, "STAFFID", 29004, 99, "X210120001258", "STAFFID chars 1-2 not nn or XX"),
    (6, "0610120001566", 4, "BIRTHDTE", 29010, 99, "19900801", "BIRTHDTE not before 19900801"),
    (9, "0910120001877", 6, "NATION", 29013, 99, "5826", "NATION not a valid code"),
    (12, "9710120002170", 11, "DATEFHEI", 28978, 99, "19650412", "DATEFHEI not after BIRTHDTE"),
    (14, "0010120002310", 12, "PREVEMP", 29000, 99, "05", "PREVEMP must be 01 or 21"),
    (14, "0010120002310", 13, "PREVHEI", 29001, 99, "0023", "PREVHEI must be XXXX (PREVEMP)"),
    (17, "0310120002621", 15, "ACCDIS1", 28982, 99, "Z999", "ACCDIS1 not a SUBJCODE or XXXX"),
    (19, "0510120002865", 19, "DATELEFT", 28992, 99, "99991231", "DATELEFT 99991231 with LEDEST"),
    (22, "0810120003162", 20, "LEDEST", 28994, 98, "16", "LEDEST not a valid code"),
    (24, "9010120003307", 22, "UOA", 28996, 99, "12A", "UOA not a valid code"),
    (27, "9310120003618", 23, "TOTSAL", 28999, 99, "0045000", "TOTSAL must be 9999999"),
]
# The long messages of the contract sample's rules (71040rl.csv).
CONTRACT_MESSAGES = {
    29024: "Character 13 of this field must pass the checksum test given in the coding manual.",
    29018: "If TERMS=3 then this field must be 71140.",
    29035: "If ENDCON=99991231 for this contract then this field must not be 000.0",
    29045: "If SOBS=01 then SSOBS must be 01 and this field must be 100.0.",
    29049: "This field must contain a valid code.",
    29100: "If this field is <0001000 is the annual full-time equivalent salary being returned?",
    29089: "If (this field <>99991231 (and STARTCON<>99991231) and TERMS <>3) for this contract then the date"
           " in this field must be equal to or after the date returned in STARTCON.",
    29072: "If ACT2<>XX then this field must not be XX.",
    29095: "The sum of CCPROP1, CCPROP2 and CCPROP3 for this contract record must be in the range 099.7 and 100.3",
    29412: "This field must contain a valid character A-Z, 1-9.",
    29063: "The date in this field must be <= 20060731.",
}


def lay_out(path):
    """A working folder as a user lays it out: the shipped data files and the samples."""
    assert os.path.isdir(DATA), "VARN_TEST_DATA names the build's data folder"
    for name in os.listdir(DATA):
        if name.endswith((".bin", ".csv")):
            shutil.copy(os.path.join(DATA, name), path)
    for name in os.listdir(os.path.join(DATA, "samples")):
        shutil.copy(os.path.join(DATA, "samples", name), path)
    return str(path)


@pytest.fixture
def folder(tmp_path):
    return lay_out(tmp_path)


def line_starts(path):
    """Where each line of a file starts, by line number from 1."""
    with open(path, "rb") as f:
        data = f.read()
    starts, at = {}, 0
    for number, line in enumerate(data.splitlines(keepends=True), 1):
        starts[number] = at
        at += len(line)
    return starts


def expected_findings(rows, path, short_texts=True, messages=None):
    """The findings of the rows: the short text as the shipped store holds
    it, filled with blanks to 32 characters."""
    starts = line_starts(path)
    return [varn.Finding(line, starts[line], staff_id, number, name, rule, "error" if level >= 10 else "warning",
                         level, value, text.ljust(32) if short_texts else None,
                         messages[rule] if messages else None)
            for line, staff_id, number, name, rule, level, value, text in rows]


def without_clock(console):
    return re.sub(rb"\n[0-9]+ seconds elapsed\. [0-9]+ records/second\.", b"\nN seconds elapsed.", console)


SAMPLES = [
    ("71040", "contract_sample.csv", [], CONTRACT_ERRORS, 30, 84),
    ("71040", "contract_sample.txt", ["-tf"], CONTRACT_ERRORS, 30, 84),
    ("71030", "person_sample.csv", [], PERSON_ERRORS, 28, 48),
    ("71030", "person_sample.txt", ["-tf"], PERSON_ERRORS, 28, 48),
]


@pytest.mark.parametrize("record, sample, layout, rows, lines, rules", SAMPLES,
                         ids=[s[1] for s in SAMPLES])
def test_the_samples_give_their_findings_and_totals(folder, record, sample, layout, rows, lines, rules):
    result = varn.validate(record, sample, ["-x"] + layout, folder=folder)
    assert result.status == 0
    assert result.record == record
    assert result.findings == expected_findings(rows, os.path.join(folder, sample))
    t = result.totals
    assert (t.lines, t.errors, t.warnings, t.stopped_at_limit) == (lines, len(rows), 0, False)
    assert (t.status, t.internal_error, t.message, t.data_structure_error) == (0, 0, "", False)
    # Every rule of the record is counted, those broken once each; the
    # contract sample's warning below the warning level is counted too.
    broken = {row[4] for row in rows} | ({CONTRACT_WARNING[4]} if record == "71040" else set())
    assert len(t.rule_counts) == rules
    assert {rule: count for rule, count in t.rule_counts.items() if count} == dict.fromkeys(broken, 1)
    assert [r.rule for r in t.rules] == list(t.rule_counts)
    # The run wrote its files as the program does.
    with open(os.path.join(folder, record + ".INF"), "rb") as f:
        assert b"NumberOfErrors=%d\r\n" % len(rows) in f.read()
    assert result.stdout.startswith(b"Processing data file %s.\n" % sample.encode())
    assert result.stderr.startswith(BANNER + record.encode() + b".\n")


def test_warnings_below_the_level_are_findings_with_w0(folder):
    result = varn.validate("71040", "contract_sample.csv", ["-w0"], folder=folder)
    rows = CONTRACT_ERRORS[:5] + [CONTRACT_WARNING] + CONTRACT_ERRORS[5:]
    assert result.findings == expected_findings(rows, os.path.join(folder, "contract_sample.csv"),
                                                short_texts=False)
    assert (result.totals.errors, result.totals.warnings) == (10, 1)


def test_database_mode_findings_carry_the_long_messages(folder):
    result = varn.validate("71040", "contract_sample.csv", ["-f42", "-ocontract.db"], folder=folder)
    assert result.status == 0
    rows = CONTRACT_ERRORS[:5] + [CONTRACT_WARNING] + CONTRACT_ERRORS[5:]
    assert result.findings == expected_findings(rows, os.path.join(folder, "contract_sample.csv"),
                                                messages=CONTRACT_MESSAGES)
    assert (result.totals.errors, result.totals.warnings) == (10, 1)
    # The console is silent; the report stream (standard error) has one line
    # per finding, in the same order.
    assert result.stdout == b""
    report = [b"%011d%011d%-16s%03d%-8s%06d%04d" % (42, f.line, f.staff_id.encode(), f.field_number,
                                                   f.field_name.encode(), f.rule, f.level)
              for f in result.findings]
    got = result.stderr.split(b"\n")
    assert [line[:len(want)] for line, want in zip(got, report)] == report
    assert len(got) == len(report) + 1 and got[-1] == b""
    for name in ("00000042.ERRORS", "00000042.WARNINGS", "00000042.SUMMARY", "00000042.INF", "contract.db"):
        assert os.path.isfile(os.path.join(folder, name))


def test_the_error_limit_stops_the_run(folder):
    stopped = varn.validate("71040", "contract_sample.csv", ["-e2", "-q"], folder=folder)
    # The second error is on line 6; the line after it is not read.
    assert [(f.line, f.rule) for f in stopped.findings] == [(3, 29024), (6, 29018)]
    assert (stopped.totals.lines, stopped.totals.errors, stopped.totals.stopped_at_limit) == (6, 2, True)
    assert stopped.status == 0
    unlimited = varn.validate("71040", "contract_sample.csv", ["-e0", "-q"], folder=folder)
    assert (len(unlimited.findings), unlimited.totals.stopped_at_limit) == (10, False)


def test_values_are_the_data_file_bytes_as_latin_1(folder):
    # Line 1 of the contract sample with the byte E9 for CAMPID: an illegal
    # character (a data structure error), which -y reports and goes past.
    with open(os.path.join(folder, "contract_sample.csv"), "rb") as f:
        line = f.readline()
    assert line.startswith(b"71040,0012,A,")
    with open(os.path.join(folder, "latin.csv"), "wb") as f:
        f.write(line.replace(b",A,", b",\xe9,", 1))
    result = varn.validate("71040", "latin.csv", ["-y"], folder=folder)
    assert result.status == 0
    assert result.totals.data_structure_error
    assert [(f.field_name, f.rule, f.value) for f in result.findings] == [("CAMPID", 29412, "\u00e9")]
    assert result.findings[0].value.encode("latin-1") == b"\xe9"
    # Without -y the data structure error stops the run: found in the data,
    # so a result and no exception.
    stopped = varn.validate("71040", "latin.csv", [], folder=folder)
    assert (stopped.status, stopped.totals.data_structure_error, stopped.findings) == (0, True, [])


# record, data file, switches, folder ("" the test's), exit status, internal error, message
FAILURES = [
    ("unknown_record", "71050", "contract_sample.csv", [], "", -1, 1, "Unknown record: 71050"),
    ("missing_folder", "71040", "contract_sample.csv", [], "/no/such/folder", -1, 4, "Can't open: /no/such/folder"),
    ("missing_data_file", "71040", "none.csv", [], "", -1, 4, "Can't open: none.csv"),
    ("data_file_a_folder", "71040", "a_folder", [], "", -1, 4, "Can't read: a_folder"),
    ("unknown_switch", "71040", "contract_sample.csv", ["-k"], "", -1, 3, "Unknown command line switch: -k"),
    ("second_data_file", "71040", "contract_sample.csv", ["person_sample.csv"], "", -1, 2,
     "Too many input files: person_sample.csv"),
    ("no_argument", "71040", None, [], "", -1, 1, "Internal Error: #1"),
    ("database_mode_missing_data_file", "71040", "none.csv", ["-f1", "-oout.db"], "", 4, 4, "Can't open: none.csv"),
    ("database_mode_without_output_name", "71040", "contract_sample.csv", ["-f1"], "", 4, 4, "Internal Error: #4"),
]


@pytest.mark.parametrize("record, data_file, switches, where, status, internal_error, message",
                         [f[1:] for f in FAILURES], ids=[f[0] for f in FAILURES])
def test_failures_raise_with_the_program_s_message(folder, record, data_file, switches, where, status,
                                                   internal_error, message):
    os.mkdir(os.path.join(folder, "a_folder"))
    with pytest.raises(varn.Error) as caught:
        varn.validate(record, data_file, switches, folder=where or folder)
    e = caught.value
    assert (str(e), e.message, e.status, e.internal_error) == (message, message, status, internal_error)
    assert e.result.totals.internal_error == internal_error
    if data_file is None:
        assert e.result.stderr.startswith(b"VARN Record Validation Program. \n")
        assert b"Usage: 71040 <filename> [switches]\n\n" in e.result.stderr
    elif status == -1 and record == "71040" and where == "":
        assert e.result.stderr.endswith(message.encode() + b"\n71040- Internal Error: #%d\n" % internal_error)


def test_bad_arguments_are_refused_before_the_run(folder):
    with pytest.raises(TypeError):
        varn.validate("71040", "contract_sample.csv", "-x", folder=folder)
    with pytest.raises(ValueError):
        varn.validate("71040", "contract\0sample.csv", [], folder=folder)
    with pytest.raises(OSError):
        varn.validate("71040", "contract_sample.csv", [], folder=folder, library=os.path.join(folder, "none.so"))


def test_runs_one_after_another_give_what_each_gives_alone(folder):
    alone = varn.validate("71040", "contract_sample.csv", ["-x"], folder=folder)
    person = varn.validate("71030", "person_sample.csv", ["-x", "-e3"], folder=folder)
    failed = pytest.raises(varn.Error, varn.validate, "71040", "none.csv", [], folder=folder)
    again = varn.validate("71040", "contract_sample.csv", ["-x"], folder=folder)
    assert (again.status, again.findings, again.totals) == (alone.status, alone.findings, alone.totals)
    assert without_clock(again.stdout) == without_clock(alone.stdout)
    assert again.stderr == alone.stderr
    assert len(person.findings) == 3 and person.totals.stopped_at_limit
    assert failed.value.internal_error == 4


def test_runs_in_two_threads_at_once_give_what_each_gives_alone(tmp_path_factory):
    runs = [
        ("71040", "contract_sample.csv", ["-x"]),
        ("71030", "person_sample.txt", ["-tf", "-w0"]),
        ("71040", "contract_sample.txt", ["-tf", "-f7", "-ocontract.db"]),
        ("71030", "person_sample.csv", ["-e3", "-v"]),
    ]

    def new_folder():
        return lay_out(tmp_path_factory.mktemp("run"))

    def outcome(result):
        return (result.status, result.findings, result.totals, without_clock(result.stdout), result.stderr)

    alone = [outcome(varn.validate(r, d, s, folder=new_folder())) for r, d, s in runs]
    rounds = 4
    got = [[], []]
    raised = []
    start = threading.Barrier(2)

    def thread(t):
        try:
            start.wait()
            for _ in range(rounds):
                # The threads take the runs in opposite orders.
                for i in (range(len(runs)) if t == 0 else reversed(range(len(runs)))):
                    r, d, s = runs[i]
                    got[t].append((i, outcome(varn.validate(r, d, s, folder=new_folder()))))
        except BaseException as e:  # reported by the test below
            raised.append(e)

    threads = [threading.Thread(target=thread, args=(t,)) for t in range(2)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    assert raised == []
    for t in range(2):
        assert len(got[t]) == rounds * len(runs)
        for i, result in got[t]:
            assert result == alone[i], runs[i]


def test_the_console_goes_to_the_process_when_asked(folder):
    code = ("import varn, sys\n"
            "r = varn.validate('71040', 'contract_sample.csv', [], folder=sys.argv[1], capture=False)\n"
            "print('result', r.status, r.stdout, r.stderr, len(r.findings))\n")
    done = subprocess.run([sys.executable, "-c", code, folder], capture_output=True, check=True)
    assert done.stdout.startswith(b"Processing data file contract_sample.csv.\n")
    assert done.stdout.endswith(b"\nresult 0 None None 10\n")
    assert done.stderr.startswith(BANNER + b"71040.\n")


def test_versions():
    assert varn.version() == "2.27"
    assert (varn.rules_version("71040"), varn.rules_version("71030"), varn.rules_version("71050")) == \
        ("1.3", "1.2", None)


def test_the_library_is_found_in_order(tmp_path, monkeypatch):
    monkeypatch.setenv("VARN_LIBRARY", "/from/the/environment/libvarn.so")
    assert varn.library_path("/given/libvarn.so") == "/given/libvarn.so"
    assert varn.library_path() == "/from/the/environment/libvarn.so"
    monkeypatch.delenv("VARN_LIBRARY")
    # A source tree, and an installed package beside its library.
    top = tmp_path / "source"
    (top / "engine" / "api").mkdir(parents=True)
    (top / "engine" / "api" / "varn.h").write_text("")
    (top / "build" / "lib").mkdir(parents=True)
    monkeypatch.setattr(_library, "_SOURCE_TOP", str(top))
    monkeypatch.setattr(_library, "_PACKAGE_DIR", str(tmp_path / "prefix" / "lib" / "python3" / "varn"))
    monkeypatch.setattr(varn, "_installed", types.SimpleNamespace(LIBRARY="../../libvarn.so.1"), raising=False)
    with pytest.raises(FileNotFoundError) as none:
        varn.library_path()
    assert "VARN_LIBRARY" in str(none.value)
    assert str(tmp_path / "prefix" / "lib" / "libvarn.so.1") in str(none.value)
    (top / "build" / "lib" / "libvarn.so").write_text("")
    assert varn.library_path() == str(top / "build" / "lib" / "libvarn.so")
    (tmp_path / "prefix" / "lib").mkdir(parents=True)
    (tmp_path / "prefix" / "lib" / "libvarn.so.1").write_text("")
    assert varn.library_path() == str(tmp_path / "prefix" / "lib" / "libvarn.so.1")
