#!/usr/bin/env python3
"""Writes the f_* end-to-end case folders: driver, command line, data structure
errors and fault paths of the contract program 71040.

Every expected file is worked out here from the formats of the system (the
printf formats of the messages, the keyed-file rewrite order, the checksum
rule); the program is never run.  Re-run after editing:
    python3 tests/e2e/cases/f_cases.py
Each case folder is rewritten whole; large inputs are made by the case's
setup script so that the repository stays small.
"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
PROG = b"71040"
RULES_VERSION = b"1.3"
DATE_WRITTEN = b"2006-09-29 15:53:16"
WHITE = b" \t\n\x0b\x0c\r"

# ---------------------------------------------------------------- fixtures

# The tiny valid-entries file: 2 RECID and 3 TERMS entries,
# bytes needed (5+4)*2 + (1+4)*3 = 33.
VALID_ENTRIES = (b"RECID,71040,Contract\nRECID,71140,Other\n"
                 b"TERMS,1,Permanent\nTERMS,2,Fixed\nTERMS,3,Hourly\n")
VA_FIGURES = (5, 33, 0)
STD_IN = {"71040va.csv": VALID_ENTRIES, "postcode.csv": b"", "subjcode.csv": b""}
ONLY_RECID_TERMS = "-n -i1 -i6"

# A contract store of no texts (N = 0) and a rule text file of its heading
# only: the files database mode also opens.
EMPTY_STORE = b"\0\0\0\0"
RULE_TEXTS_HEADING = b"Rule,Field,Severity,Short,Message\n"
DB_FILES = {"71040.bin": EMPTY_STORE, "71040rl.csv": RULE_TEXTS_HEADING}


def std_inputs(data=None, more=None, drop=()):
    """The input files of a run: the lookup files but those named in drop,
    data.csv when given, and the files of more."""
    inp = {name: text for name, text in STD_IN.items() if name not in drop}
    if data is not None:
        inp["data.csv"] = data
    inp.update(more or {})
    return inp


STAFFID = b"0000000000011"
FIELD_WIDTHS = [5, 4, 1, 13, 20, 1, 1, 1, 5, 1, 2, 1, 2, 5, 2, 3, 7, 1, 2, 2,
                4, 8, 8, 2, 2, 5, 2, 2, 5, 2, 2, 5]


def cline(recid=b"71040", terms=b"1", staffid=STAFFID, contid=b"C1", rest=26):
    """A comma-separated contract line (without its line feed): 32 fields."""
    return b",".join([recid, b"0001", b"1", staffid, contid, terms] + [b""] * rest)


# ---------------------------------------------------------------- formats

def banner():
    return (b"VARN Record Validation Program\n" + PROG + b".\n"
            b"Validation Rules Version " + RULES_VERSION + b"\n"
            b"Date written: " + DATE_WRITTEN + b"\n")


def processing(name):
    return b"Processing data file %s.\n" % name


def list_figures(what, figures):
    n, need, realloc = figures
    return (b"Finished Reading %d %s.\n%s need %d bytes of memory. %d Reallocations were made\n\n"
            % (n, what, what, need, realloc))


def list_loaded(what, figures=(0, 0, 0)):
    return b"Loading %s\n" % what + list_figures(what, figures)


def loader(post=(0, 0, 0), subj=(0, 0, 0), va=VA_FIGURES):
    return (list_loaded(b"POSTCODEs", post) + list_loaded(b"SUBJCODEs", subj) +
            list_loaded(b"Valid Entries", va))


def progress(marks):
    """Progress line: a heading before lines 1, 51, 101 ..., then one mark each."""
    out = b""
    for i, m in enumerate(marks):
        if i % 50 == 0:
            out += b"\n%08d: " % i
        out += m
    return out


def totals(lines, name, errors, warnings=0):
    return (b"\n\nComplete. %d lines from %s were processed \n" % (lines, name) +
            b"0 seconds elapsed. %d records/second.\n" % lines +
            b"%d Errors in 71040.err\n%d Warnings in 71040.err\n" % (errors, warnings))


def run_stdout(marks, errors, lists=None, name=b"data.csv"):
    """Standard output of a run that reaches its totals: one progress mark a
    line, no warning; lists is the loader's text when not the usual one."""
    return (processing(name) + (lists or loader()) + progress(marks) +
            totals(len(marks), name, errors))


def internal(code):
    return PROG + b"- Internal Error: #%d\n" % code


def filler_internal(line, code):
    return b"%08d #############    ### ######## %d      ####   #\n" % (line, code)


def filler_structure(line):
    return b"%08d #############    ### ######## 0     ####   #\n" % line


HEADER = b"\n\n%-8s %-16s %-3s %-8s %-6s %-4s  %s\n" % (
    b"Record", b"ID", b"Fld", b"Abbrev", b"Error", b"Sev.", b"Data")
DB_HEADER = b"\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %s\n" % (
    b"Record", b"ID", b"Fld", b"Abbrev", b"Rule", b"Sev.", b"Error Text", b"Data")


def l1(line, ident, fno, fname, rule, data, sev=99, text=b""):
    """Standard error line: blanks for Ownstu and OwnPsd (record number 40)."""
    return (b"%08d %-16s %03d %-8s %06d %04d %s <%s>        %s        %s\n"
            % (line, ident[:16], fno, fname, rule, sev, text, data[:127], b"    ", b"    "))


def recid_bad(line, data, ident=STAFFID):
    return l1(line, ident, 1, b"RECID", 29016, data)


def terms_bad(line, data, ident=STAFFID):
    return l1(line, ident, 6, b"TERMS", 29027, data)


def db_line(line, ident, fno, fname, rule, data, sev=99, batch=7):
    """Database mode's report line of a broken rule on standard error."""
    return (b"%011d%011d%-16s%03d%-8s%06d%04d%-40s\n"
            % (batch, line, ident, fno, fname, rule, sev, data))


def ds_report(name, line, message):
    return b"\n%-16s Line %08d: Data Structure Error %s\n" % (name, line, message)


def ds_notice(name, line):
    return b"\n%-16s Line %08d: Data Structure Error, please see error file. \n" % (name, line)


def illegal(ch, line, pos):
    return (b"\nIllegal character (%s) in Data File, Line %d at position %d.\n"
            b"Processing terminated due to illegal character.\n" % (ch, line, pos))


def one_line(message):
    """Flags/DataStructureError: CR and LF become blanks, outer blanks go."""
    return message.replace(b"\r", b" ").replace(b"\n", b" ").strip(b" ")


def crlf(text):
    return text.replace(b"\n", b"\r\n")


# ---------------------------------------------------------------- keyed files

class Keyed:
    """A keyed text file as set_key leaves it: every rewrite reverses the
    order of the sections and of the keys; a new section or key goes first."""

    def __init__(self):
        self.sections = []                     # [name, [[key, value], ...]]

    def set(self, section, key, value):
        self.sections.reverse()
        for s in self.sections:
            s[1].reverse()
        for s in self.sections:
            if s[0].lower() == section.lower():
                break
        else:
            s = [section, []]
            self.sections.insert(0, s)
        for k in s[1]:
            if k[0].lower() == key.lower():
                k[1] = value
                break
        else:
            s[1].insert(0, [key, value])
        return self

    def text(self):
        out = b""
        for name, keys in self.sections:
            out += b"[" + keyed_bytes(name) + b"]\n"
            for k, v in keys:
                out += keyed_bytes(k) + b"=" + keyed_bytes(v) + b"\n"
            out += b"\n"
        return crlf(out)


def keyed_bytes(text):
    """A name or value as a keyed file holds it: "?" for every byte below 32
    and for 127."""
    return bytes(b"?"[0] if c < 32 or c == 127 else c for c in text)


def opening_keys(status, database=False):
    if not database:
        status.set(b"Main", b"Version", b"2.27")
    status.set(b"Main", b"RulesVersion", RULES_VERSION)
    status.set(b"Main", b"DateWritten", DATE_WRITTEN)
    return status


def internal_status(name, opened=True):
    """The status file of a database-mode run ended by an internal error:
    the opening keys, when the run got as far as writing them, and
    Flags/InternalError."""
    status = opening_keys(Keyed(), database=True) if opened else Keyed()
    return status.set(b"Flags", b"InternalError", name).text()


def closing_keys(status, argv, lines, errors, warnings, checksum, database=False):
    status.set(b"Main", b"NumberOfRecords", b"%d" % lines)
    status.set(b"Main", b"NumberOfErrors", b"%d" % errors)
    status.set(b"Main", b"NumberOfWarnings", b"%d" % warnings)
    status.set(b"Main", b"Checksum", checksum_text(checksum))
    status.set(b"Time", b"SecondsElapsed", b"0")
    status.set(b"Time", b"SecondsPerRecord", b"%d" % lines)
    for i, word in enumerate(argv):
        status.set(b"Args", b"Arg%03d" % i, word)
    status.set(b"Args", b"nArgs", b"%d" % len(argv))
    if database:
        status.set(b"Main", b"ExitCode", b"1" if errors == 0 else b"0")
    return status


# ---------------------------------------------------------------- data lines

def read_lines(data):
    """The lines the main loop sees: text mode (Ctrl-Z ends the input, CR
    before LF dropped), reads of at most 4094 characters, a real line feed
    and the carriage returns before it removed, other pieces kept whole."""
    cut = data.find(b"\x1a")
    if cut >= 0:
        data = data[:cut]
    data = data.replace(b"\r\n", b"\n")
    lines, i = [], 0
    while i < len(data):
        j = data.find(b"\n", i)
        end = len(data) if j < 0 else j + 1
        end = min(end, i + 4094)
        piece = data[i:end]
        i = end
        if piece.endswith(b"\n"):
            piece = piece[:-1].rstrip(b"\r")
        lines.append(piece)
    return lines


def checksum_of(lines):
    c = 0
    for line in lines:
        for b in line:
            if b not in WHITE:
                c ^= b
    return c


def checksum_text(c):
    return b"%d" % (c if c < 128 else 2**32 - 256 + c)


# ---------------------------------------------------------------- writing

def write_case(name, cmd, inputs=None, parent=None, setup=None, check=None,
               stdout=b"", stderr=b"", status=1, files=None, absent=()):
    d = os.path.join(HERE, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(os.path.join(d, "expected"))

    def put(path, content):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)

    put(os.path.join(d, "cmd"), cmd.encode() + b"\n")
    for sub, content in (("in", inputs), ("parent", parent)):
        for fname, data in (content or {}).items():
            put(os.path.join(d, sub, fname), data)
    if setup:
        put(os.path.join(d, "setup"), setup.encode())
    if check:
        put(os.path.join(d, "check"), check.encode())
    if stdout:
        put(os.path.join(d, "expected", "stdout"), stdout)
    if stderr:
        put(os.path.join(d, "expected", "stderr"), stderr)
    put(os.path.join(d, "expected", "status"), b"%d\n" % status)
    for fname, data in (files or {}).items():
        put(os.path.join(d, "expected", "files", fname), data)
    if absent:
        put(os.path.join(d, "expected", "absent"), "".join(a + "\n" for a in absent).encode())


def argv_of(cmd):
    import shlex
    return [w.encode() for w in shlex.split(cmd)]


# ---------------------------------------------------------------- cases

def cases_command_line():
    # No argument at all: the usage text, exit status -1, nothing written.
    usage = (b"VARN Record Validation Program. \n"
             b"Validation Rules Version 1.3\n"
             b"Date written: 2006-09-29 15:53:16\n"
             b"Copyright (C) 2026 the validator team. All rights reserved.\n"
             b"Usage: 71040 <filename> [switches]\n\n"
             b"Switches are:\n"
             b"\t-b\tWait for keypress before exiting\n"
             b"\t-e<n>\tMaximum number of errors (Default 1000)\n"
             b"\t-g<n>\tCountry of Institution : England(g1), Scotland(g2),\n\t\t Wales(g3), N.Ireland(g4)\n"
             b"\t-i<nnn>\tDon't validate field <nnn>\n"
             b"\t-j<nnn>\tIgnore rule <nnn>\n"
             b"\t-n\tIgnore all fields EXCEPT those given by -i\n"
             b"\t-p<dir>\tlook for subjcode,postcode in <dir>\n"
             b"\t-q\tQuiet mode\n"
             b"\t-h\tError report in database input format\n"
             b"\t-r\tRaw Output\n"
             b"\t-tc\tInput is comma separated\n"
             b"\t-tf\tInput is fixed length\n"
             b"\t-uc\tOutput in comma separated format, including full English text\n"
             b"\t-uf\tOutput in fixed length format, including full English text\n"
             b"\t-v\tVerbose Output\n"
             b"\t-w<nn>\tSet warning level (-w0) to include warnings in error file\n"
             b"\t-x\tExplain Errors (Wide Output)\n"
             b"\t-y\tAllows Data Structure Errors in data\n")
    write_case("f_usage_no_argument", "71040", inputs=STD_IN, stderr=usage, status=255,
               absent=("71040.INF", "71040.err"))

    # A table of refused command lines, run by the check script: each row is
    # the arguments, the exact standard error and the exit status.  Nothing
    # is written to standard output and no file is left, because the command
    # line is read before anything is opened.
    unknown = "Unknown command line switch: %s\\n71040- Internal Error: #3\\n"
    out_of_range = "Field number out of range %s\\n71040- Internal Error: #3\\n"
    j64 = " ".join("-j%d" % (29016 + i) for i in range(64))
    rows = [
        ("f_unknown_letter_k", "data.csv -k", unknown % "-k", 255),
        ("f_unknown_letter_m", "data.csv -mfoo", unknown % "-mfoo", 255),
        ("f_unknown_dash_alone", "data.csv -", unknown % "-", 255),
        ("f_unknown_digit", "data.csv -7", unknown % "-7", 255),
        ("f_t_without_value", "data.csv -t", unknown % "-t", 255),
        ("f_t_letter_x", "data.csv -tx", unknown % "-tx", 255),
        ("f_u_without_value", "data.csv -u", unknown % "-u", 255),
        ("f_u_letter_z", "data.csv -uz", unknown % "-uz", 255),
        ("f_g_without_value", "data.csv -g", unknown % "-g", 255),
        ("f_g_0", "data.csv -g0", unknown % "-g0", 255),
        ("f_g_7", "data.csv -g7", unknown % "-g7", 255),
        ("f_g_letter", "data.csv -gE", unknown % "-gE", 255),
        ("f_l_7", "data.csv -l7", unknown % "-l7", 255),
        ("f_a_0", "data.csv -a0", unknown % "-a0", 255),
        ("f_a_negative", "data.csv -a-128", unknown % "-a-128", 255),
        ("f_a_without_number", "data.csv -a", unknown % "-a", 255),
        ("f_unknown_before_f_is_told", "data.csv -k -f1", unknown % "-k", 255),
        ("f_i_0", "data.csv -i0", out_of_range % "0", 255),
        ("f_i_without_number", "data.csv -i", out_of_range % "0", 255),
        ("f_i_33_above_field_count", "data.csv -i33", out_of_range % "33", 255),
        ("f_i_negative_as_unsigned", "data.csv -i-1", out_of_range % "4294967295", 255),
        ("f_second_file", "data.csv other.csv",
         "Too many input files: other.csv\\n71040- Internal Error: #2\\n", 255),
        ("f_same_file_twice", "data.csv data.csv",
         "Too many input files: data.csv\\n71040- Internal Error: #2\\n", 255),
        ("f_65th_j", "data.csv " + j64 + " -j30000",
         "Too many rules to ignore.71040- Internal Error: #3\\n", 255),
        # --threads takes a number from 1 to 256.
        ("f_threads_0", "data.csv --threads=0", unknown % "--threads=0", 255),
        ("f_threads_257", "data.csv --threads=257", unknown % "--threads=257", 255),
        ("f_threads_not_a_number", "data.csv --threads=4x", unknown % "--threads=4x", 255),
        ("f_threads_without_value", "data.csv --threads", unknown % "--threads", 255),
        ("f_unknown_long_switch", "data.csv --thread=4", unknown % "--thread=4", 255),
        ("f_threads_0_after_f", "data.csv -f1 --threads=0",
         "00000000 #############    ### ######## 3      ####   #\\n", 3),
        # After -f the messages are suppressed; the filler line carries the
        # code and line number 0, and the exit status is the code.
        ("f_unknown_after_f", "data.csv -f1 -k",
         "00000000 #############    ### ######## 3      ####   #\\n", 3),
        ("f_i_33_after_f", "-f1 data.csv -i33",
         "00000000 #############    ### ######## 3      ####   #\\n", 3),
        ("f_second_file_after_f", "-f1 data.csv data.csv",
         "00000000 #############    ### ######## 2      ####   #\\n", 2),
        ("f_65th_j_after_f", "-f1 data.csv " + j64 + " -j30000",
         "00000000 #############    ### ######## 3      ####   #\\n", 3),
    ]
    table = "\n".join("%s|%s|%s|%d" % r for r in rows)
    check = r'''# Refused command lines: each row is name|arguments|standard error|status.
fail=0
while IFS='|' read -r name args err want; do
  rm -rf run && mkdir run && cp -a 71040va.csv postcode.csv subjcode.csv data.csv run/
  ( cd run && eval "set -- $args" && PATH="$BUILD_DIR:$PATH" 71040 "$@" </dev/null >../out 2>../err; echo $? >../rc )
  got=$(cat rc)
  if [ "$got" != "$want" ]; then echo "$name: exit status $got, expected $want"; fail=1; fi
  if ! cmp -s err <(printf "$err"); then echo "$name: standard error differs:"; cat -A err; fail=1; fi
  if [ -s out ]; then echo "$name: standard output not empty"; fail=1; fi
  left=$(cd run && ls | grep -v -x -e 71040va.csv -e postcode.csv -e subjcode.csv -e data.csv)
  if [ -n "$left" ]; then echo "$name: left files: $left"; fail=1; fi
done <<'ROWS'
''' + table + '''
ROWS
exit $fail
'''
    write_case("f_command_line_refused", "71040 data.csv -k", inputs=std_inputs(cline() + b"\n"),
               check=check,
               stderr=(unknown % "-k").replace("\\n", "\n").encode(), status=255,
               absent=("71040.INF", "71040.err"))

    # 64 rules to ignore are still accepted (the 65th is refused above).
    cmd = "71040 data.csv " + ONLY_RECID_TERMS + " " + j64
    finished_run("f_command_line_64_ignored_rules", cmd, cline() + b"\n")

    # An empty argument names no file: the later name is the data file and is
    # not a second one.
    cmd = '71040 "" data.csv ' + ONLY_RECID_TERMS
    finished_run("f_empty_argument_before_file", cmd, cline() + b"\n" + cline(terms=b"2") + b"\n")


def cases_data_file():
    old_status = crlf(b"[Main]\nNumberOfErrors=7\n\n")
    # Missing data file, normal run: the old status file stays as it was, no
    # error file is made.
    inp = std_inputs(more={"71040.INF": old_status})
    write_case("f_data_file_missing", "71040 nosuch.csv",
               inputs=inp, stdout=processing(b"nosuch.csv"),
               stderr=banner() + b"Can't open: nosuch.csv\n" + internal(4), status=255,
               files={"71040.INF": old_status}, absent=("71040.err",))

    # Missing data file, database mode: no message, code 4 as exit status and
    # in Flags/InternalError of the batch's status file.
    write_case("f_db_data_file_missing", "71040 nosuch.csv -f7 -oout.txt",
               inputs=inp, stderr=filler_internal(0, 4), status=4,
               files={"00000007.INF": internal_status(b"IERR_FINPUT", opened=False),
                      "71040.INF": old_status},
               absent=("out.txt", "00000007.ERRORS"))

    # The data file is a directory: its first read fails.  "Can't read"
    # where "Can't open" would stand; the opening keys are already written.
    status = opening_keys(Keyed())
    write_case("f_data_file_is_directory", "71040 data.csv " + ONLY_RECID_TERMS,
               inputs=STD_IN, setup="mkdir data.csv\n",
               stdout=processing(b"data.csv") + loader(),
               stderr=banner() + b"Can't read: data.csv\n" + internal(4), status=255,
               files={"71040.INF": status.text(), "71040.err": crlf(HEADER)})

    # The same in database mode: no message; the filler line names line 1,
    # the line whose read failed.
    write_case("f_db_data_file_is_directory", "71040 data.csv -f7 -oout.txt " + ONLY_RECID_TERMS,
               inputs=std_inputs(more=DB_FILES), setup="mkdir data.csv\n",
               stderr=filler_internal(1, 4), status=4,
               files={"00000007.INF": internal_status(b"IERR_FINPUT")})

    # An empty data file: 0 lines, no progress line, exit status 1.
    finished_run("f_data_file_empty", "71040 data.csv " + ONLY_RECID_TERMS, b"")

    # The error file cannot be opened (a directory has its name): code 5, and
    # the old status file is untouched because it is deleted only later.
    write_case("f_error_file_is_directory", "71040 data.csv",
               inputs=std_inputs(cline() + b"\n", {"71040.INF": old_status}), setup="mkdir 71040.err\n",
               stdout=processing(b"data.csv"),
               stderr=banner() + b"Can't open: 71040.err\n" + internal(5), status=255,
               files={"71040.INF": old_status})


def structure_items(status, items):
    """The error file text and the standard error notices of a run's data
    structure errors and error lines, in file order: an item is a pair (line,
    message) for a data structure error, or the bytes of an error line.  Each
    data structure error is also set in the status file, on one line."""
    report, notices = b"", b""
    for item in items:
        if isinstance(item, tuple):
            line_no, message = item
            report += ds_report(b"data.csv", line_no, message)
            notices += ds_notice(b"data.csv", line_no)
            status.set(b"Flags", b"DataStructureError", one_line(message))
        else:
            report += item
    return report, notices


def structure_stop(name, cmd, data, line_no, message, done_marks, report_lines=(),
                   inputs=None):
    """A normal run ended by a data structure error (no -y): exit status 0,
    the report line in the error file after the error lines of the lines
    before, the notice on standard error, and the message on one line in the
    status file after the opening keys."""
    status = opening_keys(Keyed())
    report, notices = structure_items(status, list(report_lines) + [(line_no, message)])
    write_case(name, cmd, inputs=std_inputs(data, inputs),
               stdout=processing(b"data.csv") + loader() + progress(done_marks),
               stderr=banner() + notices, status=0,
               files={"71040.err": crlf(HEADER + report), "71040.INF": status.text()})


def finished_run(name, cmd, data, items=(), marks=None, lists=None, inputs=None, **kw):
    """A normal run that reads data (data.csv) to its end.  Its error file
    holds items, as for structure_items (none: a clean run; under -y data
    structure errors are reported and the run goes on), every error line
    being one error; one progress mark a line (by default "." for each); exit
    status 0 when there is an error, else 1; the status file with its
    closing keys.  lists is the loader's text when not the usual one, inputs
    the whole set of input files when not std_inputs(data); further
    keywords go to write_case."""
    seen = read_lines(data)
    marks = [b"."] * len(seen) if marks is None else marks
    assert len(marks) == len(seen)
    status = opening_keys(Keyed())
    report, notices = structure_items(status, items)
    errors = sum(1 for item in items if not isinstance(item, tuple))
    closing_keys(status, argv_of(cmd), len(seen), errors, 0, checksum_of(seen))
    write_case(name, cmd, inputs=std_inputs(data) if inputs is None else inputs,
               stdout=run_stdout(marks, errors, lists),
               stderr=banner() + notices, status=0 if errors else 1,
               files={"71040.err": crlf(HEADER + report), "71040.INF": status.text()}, **kw)


def cases_structure():
    cmd = "71040 data.csv " + ONLY_RECID_TERMS

    # Illegal character on line 2 (byte 0xA3 at position 32): the run stops;
    # the error line of line 1 is kept.
    line2 = cline(contid=b"C\xa3")
    pos = line2.index(b"\xa3") + 1
    structure_stop("f_illegal_character_stops", cmd,
                   cline(terms=b"4") + b"\n" + line2 + b"\n" + cline() + b"\n",
                   2, illegal(b"\xa3", 2, pos), [b"X"], report_lines=[terms_bad(1, b"4")])

    # A NUL byte is illegal like every byte below 32; the message holds it.
    line1 = cline(contid=b"C\x00D")
    structure_stop("f_nul_byte_stops", cmd, line1 + b"\n",
                   1, illegal(b"\x00", 1, line1.index(b"\x00") + 1), [])

    # A tab in comma-separated input is an illegal character.
    line1 = cline(contid=b"C\tD")
    structure_stop("f_tab_stops", cmd, line1 + b"\n",
                   1, illegal(b"\t", 1, line1.index(b"\t") + 1), [])

    # A stray quote: the comma splitter answers -1.
    structure_stop("f_stray_quote_stops", cmd, cline(contid=b'C"1"x') + b"\n",
                   1, b'Illegal character (") in Data File\n', [])

    # Too few comma-separated fields.
    structure_stop("f_few_fields_comma_stops", cmd,
                   cline(rest=4) + b"\n", 1, b"Only 10 fields in Line 00000001\n", [])

    # Too few full fields in fixed-length input: a line of 50 characters
    # holds RECID to ACEMPFUN (start 45, width 1) but not CONFTE (46 + 5).
    fixed = (b"71040" b"0001" b"1" + STAFFID + b"C1".ljust(20) + b"1" + b"1" + b"1" + b"0000")
    assert len(fixed) == 50
    structure_stop("f_few_fields_fixed_stops", "71040 data.csv -tf " + ONLY_RECID_TERMS,
                   fixed + b"\n", 1, b"Only 8 full field(s) in Line 00000001\n", [])

    ycmd = cmd + " -y"
    # Three illegal characters under -y: three reports, the last message in
    # the status file, then the line is validated (its TERMS is bad).
    line1 = cline(terms=b"4", contid=b"\x01C\xffD\x7f", rest=25) + b",\x1b"
    bad = [(i + 1, line1[i:i + 1]) for i in range(len(line1)) if line1[i] < 32 or line1[i] > 127]
    assert len(bad) == 3
    finished_run("f_three_illegal_characters_y", ycmd, line1 + b"\n",
                 [(1, illegal(ch, 1, p)) for p, ch in bad] + [terms_bad(1, b"4")], [b"X"])

    # Under -y: a NUL ends the line's text, so the fields after it (TERMS
    # among them) read as empty, and the line has too few fields.
    line1 = cline(contid=b"C\x00D")
    finished_run("f_nul_byte_y", ycmd, line1 + b"\n",
                 [(1, illegal(b"\x00", 1, line1.index(b"\x00") + 1)),
                  (1, b"Only 5 fields in Line 00000001\n"), terms_bad(1, b"")], [b"X"])

    # A tab under -y: reported, and (being white space) not in the checksum.
    line1 = cline(contid=b"C\tD")
    finished_run("f_tab_y", ycmd, line1 + b"\n",
                 [(1, illegal(b"\t", 1, line1.index(b"\t") + 1))], [b"."])

    # A stray quote under -y: -1, then "Only -1 fields" (the first-field copy
    # is 71040); the fields after the quote read as empty, so TERMS breaks.
    finished_run("f_stray_quote_y", ycmd, cline(contid=b'C"1"x') + b"\n",
                 [(1, b'Illegal character (") in Data File\n'),
                  (1, b"Only -1 fields in Line 00000001\n"), terms_bad(1, b"")], [b"X"])

    # Too few fields under -y: line 1 (10 fields, record type 71040) is
    # reported; line 2 (3 fields, 71940: third character "9") is not, and
    # its unreached TERMS reads as empty.
    finished_run("f_few_fields_comma_y", ycmd, cline(rest=4) + b"\n" + b"71940,0001,1\n",
                 [(1, b"Only 10 fields in Line 00000001\n"),
                  recid_bad(2, b"71940", b""), terms_bad(2, b"", b"")], [b".", b"X"])

    # Zero length lines under -y: a bare LF and a CR LF; both are reported and
    # both are validated with every field empty.
    finished_run("f_zero_length_lines_y", ycmd, cline() + b"\n\n\r\n" + cline() + b"\n",
                 [(2, b"Zero length line(ln= 00000002) in Data File."),
                  recid_bad(2, b"", b""), terms_bad(2, b"", b""),
                  (3, b"Zero length line(ln= 00000003) in Data File."),
                  recid_bad(3, b"", b""), terms_bad(3, b"", b"")],
                 [b".", b"X", b"X", b"."])

    # Binary garbage under -y: bytes 1 to 255 without LF, CR, Ctrl-Z, the
    # double quote, the comma and "0" (so no line splits or counts fields);
    # LFs end lines; a Ctrl-Z ends the input before more garbage.  Every line
    # reports each illegal byte, then breaks RECID (not a valid entry) and
    # TERMS (empty).
    skip = set(b"\n\r\x1a\",0")
    pool = [b for b in range(1, 256) if b not in skip]
    x, garbage = 12345, bytearray()
    for n in range(6 * 40):
        x = (x * 1103515245 + 12345) % 2**31
        garbage.append(pool[(x >> 16) % len(pool)])
        if n % 40 == 39:
            garbage += b"\n"
    data = bytes(garbage) + b"\x1a" + bytes(garbage[:100]) + b"\n"
    seen = read_lines(data)
    assert len(seen) == 6
    items = []
    for ln, line in enumerate(seen, 1):
        items += [(ln, illegal(bytes([b]), ln, p)) for p, b in enumerate(line, 1) if b < 32 or b > 127]
        items += [recid_bad(ln, line, b""), terms_bad(ln, b"", b"")]
    # The check runs garbage of every byte value but Ctrl-Z through every
    # rule function of both programs, in all three input types: each run must
    # end normally (status 0 or 1, no signal), tell only data structure
    # errors on standard error and count every line in the status file.
    x, full = 99, bytearray()
    while len(full) < 1500:
        x = (x * 1103515245 + 12345) % 2**31
        b = (x >> 16) & 0xFF
        if b != 0x1A:
            full.append(b)
    full = bytes(full) + b"\n"
    records = len(read_lines(full))
    check = r'''fail=0
for prog in 71040 71030; do
  for type in -tc -tt -tf; do
    rm -f $prog.INF
    PATH="$BUILD_DIR:$PATH" $prog full.bin -y -q -e0 $type </dev/null >out.txt 2>err.txt
    rc=$?
    if [ $rc != 0 ] && [ $rc != 1 ]; then echo "$prog $type: exit status $rc"; fail=1; fi
    if grep -v -a -x -e '' -e 'full.bin         Line [0-9]\{8\}: Data Structure Error, please see error file. ' \
         -e 'VARN Record Validation Program' -e "$prog." -e 'Validation Rules Version .*' -e 'Date written: .*' err.txt >/dev/null; then
      echo "$prog $type: unexpected standard error:"; grep -v -a 'Data Structure Error' err.txt | head -5; fail=1
    fi
    tr -d '\r' <$prog.INF | grep -q -x "NumberOfRecords=%d" || { echo "$prog $type: NumberOfRecords not %d"; fail=1; }
  done
done
exit $fail
''' % (records, records)
    finished_run("f_binary_garbage_y", ycmd, data, items, [b"X"] * 6,
                 inputs=std_inputs(data, {"full.bin": full + b"\x1a" + full, "71030va.csv": b""}),
                 check=check)


def cases_line_ends():
    cmd = "71040 data.csv " + ONLY_RECID_TERMS
    # A last line without a line feed keeps all its characters: the fixed
    # line of 126 characters is still complete (CCPROP3 ends at 126).
    fixed = (b"71040" b"0001" b"1" + STAFFID + b"C1".ljust(20) + b"1").ljust(121) + b"0000Z"
    assert len(fixed) == 126
    finished_run("f_last_line_without_line_feed", "71040 data.csv -tf " + ONLY_RECID_TERMS,
                 fixed + b"\n" + fixed)

    # CR LF line ends read as LF; a CR before the CR LF goes as well.
    finished_run("f_cr_lf_line_ends", cmd,
                 cline() + b"\r\n" + cline(terms=b"2") + b"\r\r\n" + cline(terms=b"3", recid=b"71140") + b"\r\n")

    # A line of 100,000 characters is read in pieces of 4094 characters: the
    # first piece is a whole contract line, the 24 others are lines of their
    # own that break RECID (not a valid entry, 127 characters shown) and TERMS
    # (empty; their STAFFID is empty too).
    first = cline() + b","
    long_line = first + b"X" * (100000 - len(first))
    seen = read_lines(long_line + b"\n")
    assert len(seen) == 25 and len(seen[1]) == 4094 and len(seen[24]) == 100000 - 24 * 4094
    items = []
    for ln in range(2, 26):
        items += [recid_bad(ln, b"X" * 127, b""), terms_bad(ln, b"", b"")]
    # data.csv is made by the setup script, so that the repository stays small
    setup = ("{ printf '%%s' '%s'; head -c %d /dev/zero | tr '\\0' X; printf '\\n'; } > data.csv\n"
             % (first.decode(), 100000 - len(first)))
    finished_run("f_line_of_100000_characters", cmd, long_line + b"\n", items, [b"."] + [b"X"] * 24,
                 inputs=STD_IN, setup=setup)


def cases_progress_and_limits():
    cmd = "71040 data.csv " + ONLY_RECID_TERMS
    # 101 lines: headings 0, 50 and 100; line 51 has an error ("X").
    lines = [cline()] * 50 + [cline(terms=b"4")] + [cline()] * 50
    data = b"".join(l + b"\n" for l in lines)
    seen = read_lines(data)
    finished_run("f_progress_headings", cmd, data, [terms_bad(51, b"4")],
                 [b"."] * 50 + [b"X"] + [b"."] * 50)
    qcmd = cmd + " -q"
    status = closing_keys(opening_keys(Keyed()), argv_of(qcmd), 101, 1, 0, checksum_of(seen))
    write_case("f_progress_quiet", qcmd, inputs=std_inputs(data),
               stdout=processing(b"data.csv") + loader() + totals(101, b"data.csv", 1),
               stderr=banner(), status=0,
               files={"71040.err": crlf(HEADER + terms_bad(51, b"4")), "71040.INF": status.text()})

    # Maximum number of errors: line 1 has one error, line 2 two, line 3 none.
    data = (cline(terms=b"4") + b"\n" + cline(recid=b"71041", terms=b"4") + b"\n" +
            cline() + b"\n")
    seen = read_lines(data)
    inp = std_inputs(data)
    # -e1: the count reaches 1 on line 1 (not beyond: no notice); line 2 is
    # read but not processed.
    ecmd = cmd + " -e1"
    status = closing_keys(opening_keys(Keyed()), argv_of(ecmd), 1, 1, 0, checksum_of(seen[:1]))
    write_case("f_max_errors_e1", ecmd, inputs=inp,
               stdout=run_stdout([b"X"], 1), stderr=banner(), status=0,
               files={"71040.err": crlf(HEADER + terms_bad(1, b"4")), "71040.INF": status.text()})
    # -e2: line 2 takes the count from 1 to 3, beyond 2: the notice follows
    # its mark, and line 3 is not processed.
    ecmd = cmd + " -e2"
    status = closing_keys(opening_keys(Keyed()), argv_of(ecmd), 2, 3, 0, checksum_of(seen[:2]))
    write_case("f_max_errors_e2", ecmd, inputs=inp,
               stdout=processing(b"data.csv") + loader() + progress([b"X", b"X"]) +
               b"\nThe maximum number of errors has been exceeded.\nProcessing will be terminated.\n" +
               totals(2, b"data.csv", 3),
               stderr=banner(), status=0,
               files={"71040.err": crlf(HEADER + terms_bad(1, b"4") + recid_bad(2, b"71041") +
                                        terms_bad(2, b"4")),
                      "71040.INF": status.text()})

    # -z: lines are read, checked and counted, no rule function runs.
    zcmd = "71040 data.csv -z"
    finished_run("f_validate_no_field_z", zcmd, data)


def cases_database():
    cmd = "71040 data.csv -f7 -oout.txt " + ONLY_RECID_TERMS
    data = cline() + b"\n" + cline(terms=b"3", recid=b"71140") + b"\n"
    seen = read_lines(data)
    status = closing_keys(opening_keys(Keyed(), database=True), argv_of(cmd), 2, 0, 0,
                          checksum_of(seen), database=True)

    def out_line(n, line):
        vals = line.split(b",")
        return b"0000007%06d" % n + b"".join(v[:w].ljust(w) for v, w in zip(vals, FIELD_WIDTHS)) + b"\n"

    write_case("f_db_clean", cmd, inputs=std_inputs(data, DB_FILES), status=1,
               files={"00000007.INF": status.text(),
                      "out.txt": crlf(out_line(1, seen[0]) + out_line(2, seen[1])),
                      "00000007.ERRORS": crlf(DB_HEADER + b"No errors in data"),
                      "00000007.WARNINGS": crlf(DB_HEADER + b"No Warnings in data"),
                      "00000007.SUMMARY": b"No errors in data "},
               absent=("71040.INF", "71040.err"))

    # The same run in a folder that holds the longer outputs of an earlier
    # run: each file is emptied before it is written (an empty one is left
    # as it is), so nothing of the earlier run's bytes stays at its end.
    earlier = b"an output of an earlier run, longer than this run's\r\n" * 40
    write_case("f_db_outputs_of_an_earlier_run", cmd,
               inputs=std_inputs(data, {**DB_FILES, "out.txt": earlier, "00000007.ERRORS": earlier,
                                        "00000007.WARNINGS": earlier, "00000007.SUMMARY": b""}),
               status=1,
               files={"00000007.INF": status.text(),
                      "out.txt": crlf(out_line(1, seen[0]) + out_line(2, seen[1])),
                      "00000007.ERRORS": crlf(DB_HEADER + b"No errors in data"),
                      "00000007.WARNINGS": crlf(DB_HEADER + b"No Warnings in data"),
                      "00000007.SUMMARY": b"No errors in data "},
               absent=("71040.INF", "71040.err"))

    # A data structure error in database mode: the filler line (five blanks)
    # on standard error, the message in .ERRORS and .SUMMARY, ExitCode 0.
    line1 = cline(contid=b"C\xa3")
    m = illegal(b"\xa3", 1, line1.index(b"\xa3") + 1)
    status = opening_keys(Keyed(), database=True)
    status.set(b"Flags", b"DataStructureError", one_line(m))
    status.set(b"Main", b"ExitCode", b"0")
    write_case("f_db_illegal_character", cmd, inputs=std_inputs(line1 + b"\n", DB_FILES),
               stderr=filler_structure(1), status=0,
               files={"00000007.INF": status.text(),
                      "00000007.ERRORS": crlf(DB_HEADER + b"\n" + m + b"\n"),
                      "00000007.SUMMARY": crlf(b"\n" + m + b"\n")})

    # Rule text file with short lines: lines of fewer than four commas never
    # match; the first full line of the rule gives the long message.
    rl = (RULE_TEXTS_HEADING + b"29027\n29027,a\n29027,a,b,c\n\nx\n"
          b"29027,TERMS,99,Short,\"Long text, with a comma\"\n"
          b"29027,TERMS,99,Short,\"Second text\"\n")
    write_case("f_db_rule_texts_short_lines", cmd,
               inputs=std_inputs(cline(terms=b"4") + b"\n", {**DB_FILES, "71040rl.csv": rl}),
               stderr=db_line(1, STAFFID, 6, b"TERMS", 29027, b"4"), status=0,
               files={"00000007.SUMMARY": crlf(b"\n\nField : 006 TERMS\n====================\n"
                                               b"\nRule 29027 ( Error ) : Count of Records = 1"
                                               b"\nLong text, with a comma\n"),
                      "00000007.ERRORS": crlf(DB_HEADER + terms_bad(1, b"4"))})


def cases_more_faults():
    cmd = "71040 data.csv " + ONLY_RECID_TERMS
    dbcmd = "71040 data.csv -f7 -oout.txt " + ONLY_RECID_TERMS

    # Write failures are checked in the order the files are closed: the
    # database output file before .ERRORS, so both failing names out.txt.
    write_case("f_db_output_files_full", dbcmd, inputs=std_inputs(cline() + b"\n", DB_FILES),
               setup="ln -s /dev/full out.txt\nln -s /dev/full 00000007.ERRORS\n",
               stderr=b"Can't write: out.txt\n" + filler_internal(1, 5), status=5,
               files={"00000007.INF": internal_status(b"IERR_FOUTPUT")})

    # The rule text file is a directory: it opens, and its first read (for
    # the rules summary of the broken TERMS rule) fails.
    write_case("f_db_rule_texts_directory", dbcmd,
               inputs=std_inputs(cline(terms=b"4") + b"\n", {"71040.bin": EMPTY_STORE}),
               setup="mkdir 71040rl.csv\n",
               stderr=(db_line(1, STAFFID, 6, b"TERMS", 29027, b"4") +
                       b"Can't read: 71040rl.csv\n" + filler_internal(1, 4)),
               status=4, files={"00000007.INF": internal_status(b"IERR_FINPUT")})

    # The valid-entries file is a directory.
    write_case("f_valid_entries_is_directory", cmd,
               inputs=std_inputs(cline() + b"\n", drop=("71040va.csv",)), setup="mkdir 71040va.csv\n",
               stdout=(processing(b"data.csv") + list_loaded(b"POSTCODEs") + list_loaded(b"SUBJCODEs") +
                       b"Loading Valid Entries\n"),
               stderr=banner() + b"Can't read: 71040va.csv\n" + internal(4), status=255,
               files={"71040.err": b""}, absent=("71040.INF",))

    # Reads of at most 4094 characters, under -y: a line of 4093 characters
    # is one line; one of 4094 is a line and then a zero length line (its
    # line feed alone); one of 4095 is a line of 4094 and a line "X".
    def padded(n):
        head = cline() + b","
        return head + b"X" * (n - len(head))
    data = padded(4093) + b"\n" + padded(4094) + b"\n" + padded(4095) + b"\n"
    assert [len(l) for l in read_lines(data)] == [4093, 4094, 0, 4094, 1]
    finished_run("f_line_piece_boundaries_y", cmd + " -y", data,
                 [(3, b"Zero length line(ln= 00000003) in Data File."),
                  recid_bad(3, b"", b""), terms_bad(3, b"", b""),
                  recid_bad(5, b"X", b""), terms_bad(5, b"", b"")],
                 [b".", b".", b"X", b".", b"X"])


def cases_robustness():
    # Names longer than 255 characters are kept whole: the data file and the
    # -p lookup prefix lie under a folder path of about 400 characters.
    deep = "/".join(["d%02d" % i + "x" * 36 for i in range(10)])
    name = (deep + "/data.csv").encode()
    cmd = "71040 %s -n -i1 -i6 -p%s/" % (name.decode(), deep)
    data = cline() + b"\n"
    seen = read_lines(data)
    setup = ("mkdir -p %s\nprintf '%s\\n' > %s/data.csv\nprintf 'P,A1,x\\n' > %s/postcode.csv\n"
             % (deep, data[:-1].decode(), deep, deep))
    status = closing_keys(opening_keys(Keyed()), argv_of(cmd), 1, 0, 0, checksum_of(seen))
    write_case("f_long_names", cmd, inputs=std_inputs(drop=("postcode.csv",)), setup=setup,
               stderr=banner(), stdout=run_stdout([b"."], 0, loader(post=(1, 6, 0)), name),
               status=1, files={"71040.err": crlf(HEADER), "71040.INF": status.text()})

    # The status file's name is taken by a folder that is not empty: it can
    # be neither deleted nor written.  The opening keys, after the loader and
    # the error file's header, are a failed write: code 5 before any line.
    no_status = dict(stdout=processing(b"data.csv") + loader(),
                     stderr=banner() + b"Can't write: 71040.INF\n" + internal(5), status=255,
                     files={"71040.err": crlf(HEADER)})
    write_case("f_status_file_is_directory", "71040 data.csv " + ONLY_RECID_TERMS,
               inputs=std_inputs(cline() + b"\n", {"71040.INF/keep": b"x"}),
               check='[ -d 71040.INF ] && [ "$(ls 71040.INF)" = keep ] || { echo "71040.INF changed"; exit 1; }\n',
               **no_status)

    # An empty folder of that name is no status file either: it is not deleted
    # (it used to be, and the keys then went into a new file of that name).
    write_case("f_status_file_is_empty_directory", "71040 data.csv " + ONLY_RECID_TERMS,
               inputs=std_inputs(cline() + b"\n"), setup="mkdir 71040.INF\n",
               check='[ -d 71040.INF ] && [ -z "$(ls 71040.INF)" ] || { echo "71040.INF changed"; exit 1; }\n',
               **no_status)


def cases_opening():
    db_in = std_inputs(cline() + b"\n", DB_FILES)
    batch_internal = internal_status(b"IERR_FINPUT", opened=False)

    # An empty argument alone: no data file name, so the open of "" fails.
    write_case("f_no_data_file_name", '71040 ""', inputs=STD_IN,
               stdout=processing(b""), stderr=banner() + b"Can't open: \n" + internal(4),
               status=255, absent=("71040.err", "71040.INF"))

    # Database mode without -o: the database output file has no name and
    # cannot be opened; no message.
    write_case("f_db_without_output_name", "71040 data.csv -f7 " + ONLY_RECID_TERMS, inputs=db_in,
               stderr=filler_internal(0, 4), status=4, files={"00000007.INF": batch_internal})

    # Database mode: the error text store missing is told even there; so is
    # a .ERRORS file that cannot be opened (a folder has its name).
    write_case("f_db_error_store_missing", "71040 data.csv -f7 -oout.txt " + ONLY_RECID_TERMS,
               inputs=std_inputs(cline() + b"\n", {"71040rl.csv": RULE_TEXTS_HEADING}),
               stderr=b"Can't open: 71040.bin\n" + filler_internal(0, 4), status=4,
               files={"00000007.INF": batch_internal})
    write_case("f_db_errors_file_is_directory", "71040 data.csv -f7 -oout.txt " + ONLY_RECID_TERMS,
               inputs=db_in, setup="mkdir 00000007.ERRORS\n",
               stderr=b"Can't open: 00000007.ERRORS\n" + filler_internal(0, 4), status=4,
               files={"00000007.INF": batch_internal, "00000007.SUMMARY": b""},
               absent=("00000007.WARNINGS",))


def cases_late():
    # .SUMMARY is closed (and checked) before .ERRORS.
    write_case("f_db_summary_and_errors_full", "71040 data.csv -f7 -oout.txt " + ONLY_RECID_TERMS,
               inputs=std_inputs(cline() + b"\n", DB_FILES),
               setup="ln -s /dev/full 00000007.ERRORS\nln -s /dev/full 00000007.SUMMARY\n",
               stderr=b"Can't write: 00000007.SUMMARY\n" + filler_internal(1, 5), status=5,
               files={"00000007.INF": internal_status(b"IERR_FOUTPUT")})

    # Tab-separated input is read only under -y, one data structure error
    # per tab; tabs after the one that starts field 32 are data of field 32.
    fields = [b"71040", b"0001", b"1", STAFFID, b"C1", b"4"] + [b""] * 26
    line1 = b"\t".join(fields) + b"\tmore\tdata"
    tabs = [i + 1 for i in range(len(line1)) if line1[i] == 9]
    assert len(tabs) == 33
    finished_run("f_tab_separated_y", "71040 data.csv -tt -y " + ONLY_RECID_TERMS, line1 + b"\n",
                 [(1, illegal(b"\t", 1, p)) for p in tabs] + [terms_bad(1, b"4")], [b"X"])


def cases_lookup_files():
    cmd = "71040 data.csv " + ONLY_RECID_TERMS
    data = cline() + b"\n"

    # postcode.csv only in the parent folder: found through "../".
    finished_run("f_lookup_in_parent_folder", cmd, data, lists=loader(post=(2, (7 + 4) * 2, 0)),
                 inputs=std_inputs(data, drop=("postcode.csv",)),
                 parent={"postcode.csv": b"P,AB1 2CD,x\nP,EF3 4GH,y\n"})

    # -pcodes: the prefix is put in front without a separator, so
    # codespostcode.csv is read, not codes/postcode.csv.
    finished_run("f_lookup_prefix_without_separator", cmd + " -pcodes", data,
                 lists=loader(post=(1, 6, 0)),
                 inputs=std_inputs(data, {"codespostcode.csv": b"P,A1,x\n",
                                          "codes/postcode.csv": b"P,A1,x\nP,B2,x\nP,C3,x\n"},
                                   drop=("postcode.csv",)))

    # Missing everywhere: "Can't open" with the bare name, code 4; the old
    # status file is already deleted and the error file has no header yet.
    inp = std_inputs(data, {"71040.INF": crlf(b"[Main]\nNumberOfErrors=7\n\n")}, drop=("subjcode.csv",))
    write_case("f_lookup_missing", cmd, inputs=inp,
               stdout=processing(b"data.csv") + list_loaded(b"POSTCODEs"),
               stderr=banner() + b"Can't open: subjcode.csv\n" + internal(4), status=255,
               files={"71040.err": b""}, absent=("71040.INF",))

    # The same in database mode: no message, code 4 in the batch status file.
    write_case("f_db_lookup_missing", "71040 data.csv -f7 -oout.txt " + ONLY_RECID_TERMS,
               inputs={**inp, **DB_FILES}, stderr=filler_internal(0, 4), status=4,
               files={"00000007.INF": internal_status(b"IERR_FINPUT", opened=False)})

    # subjcode.csv is a directory: it opens but cannot be read.
    write_case("f_lookup_is_directory", cmd, inputs=std_inputs(data, drop=("subjcode.csv",)),
               setup="mkdir subjcode.csv\n",
               stdout=processing(b"data.csv") + list_loaded(b"POSTCODEs") + b"Loading SUBJCODEs\n",
               stderr=banner() + b"Can't read: subjcode.csv\n" + internal(4), status=255,
               files={"71040.err": b""}, absent=("71040.INF",))

    # Lookup lines without any comma add nothing.
    finished_run("f_lookup_lines_without_commas", cmd, data,
                 inputs=std_inputs(data, {"subjcode.csv": b"no comma here\nX\n\n"}))

    # Lines of 10,000 characters are read in pieces of 4094: a piece without
    # a comma adds nothing; a piece that starts inside a long Code column
    # gives that part of it as an entry, and the next piece's own Code
    # column counts too.  Entries "C1", 4092 "c", "x".
    long1 = b"P,C1," + b"d" * 9995
    long2 = b"P," + b"c" * 5000 + b",x,y"
    finished_run("f_lookup_long_lines", cmd, data,
                 lists=loader(post=(3, (2 + 4) + (4092 + 4) + (1 + 4), 0)),
                 inputs=std_inputs(data, {"postcode.csv": long1 + b"\n" + long2 + b"\n"}))

    # A binary subjcode.csv: garbage lines (no NUL, CR, Ctrl-Z, quote) with
    # two commas give their middle column; lines without commas give nothing;
    # a Ctrl-Z ends the file.
    skip = set(b"\0\n\r\x1a\",")
    pool = [b for b in range(1, 256) if b not in skip]
    x, lines, codes = 777, [], []

    def junk(n):
        nonlocal x
        out = bytearray()
        for _ in range(n):
            x = (x * 1103515245 + 12345) % 2**31
            out.append(pool[(x >> 16) % len(pool)])
        return bytes(out)

    for i in range(12):
        if i % 3 == 2:
            lines.append(junk(30))
        else:
            code = junk(5 + i)
            codes.append(code)
            lines.append(junk(3) + b"," + code + b"," + junk(10))
    binary = b"".join(l + b"\n" for l in lines) + b"\x1aP,AFTER,END\n"
    finished_run("f_lookup_binary", cmd, data,
                 lists=loader(subj=(len(codes), sum(len(c) + 4 for c in codes), 0)),
                 inputs=std_inputs(data, {"subjcode.csv": binary}))

    # The loader's figures: 129 POSTCODEs need one reallocation, 300
    # SUBJCODEs two (allocation step 128).
    post = b"".join(b"P,PC%03d,x\n" % i for i in range(129))
    subj = b"".join(b"S,S%d,x\n" % i for i in range(300))
    subj_bytes = sum(len(b"S%d" % i) + 4 for i in range(300))
    inp = std_inputs(data, {"postcode.csv": post, "subjcode.csv": subj})
    finished_run("f_loader_figures", cmd, data, inputs=inp,
                 lists=loader(post=(129, 129 * 9, 1), subj=(300, subj_bytes, 2)))
    # -a1 changes only the figures: every entry is longer than a pool block;
    # 129 entries grow 128 times, 300 grow 299 times, the TERMS list (3
    # entries) twice and RECID (2) once.
    finished_run("f_loader_figures_a1", cmd + " -a1", data, inputs=inp,
                 lists=loader(post=(129, 129 * 9, 128), subj=(300, subj_bytes, 299), va=(5, 33, 3)))

    # An error text store whose count is 0xFFFFFFFF but that holds nothing
    # more: damaged, "Can't read" with its name, code 4, nothing allocated.
    write_case("f_error_store_huge_count", cmd + " -x",
               inputs=std_inputs(data, {"71040.bin": b"\xff\xff\xff\xff"}),
               stdout=processing(b"data.csv") + b"Loading 4294967295 Error Strings...",
               stderr=banner() + b"Can't read: 71040.bin\n" + internal(4), status=255,
               files={"71040.err": b""}, absent=("71040.INF",), check=SMALL_MEMORY_CHECK)


# ---------------------------------------------------------------- inputs, outputs, failed writes

def printf_text(text):
    """The bytes as a printf format (a table cell of a check script)."""
    return (text.replace(b"\\", b"\\\\").replace(b"%", b"%%").replace(b"\n", b"\\n")
            .replace(b"\r", b"\\r").decode())


def cases_input_named_as_output():
    data = cline() + b"\n"

    def refused(name):
        return banner() + b"Can't use %s for both input and output\n" % name + internal(3)

    db_refused = filler_internal(0, 3)
    batch_switch = internal_status(b"IERR_SWITCH", opened=False)
    # A run whose command line names one file as an input and an output is
    # refused before it opens any file for writing: code 3, every file left
    # as it was.  The input is told by the name the run opens it by; files
    # are the same when they are one file (a link, "./"), or, where one of
    # them does not exist, when their names are the same.  Each row is
    # name|setup|arguments|standard error|status|text of 00000001.INF (the
    # batch's status file gets Flags/InternalError unless it is the input).
    rows = [
        ("f_data_file_is_error_file", "cp data.csv 71040.err", "71040.err",
         refused(b"71040.err"), 255, b""),
        ("f_data_file_is_status_file", "cp data.csv 71040.INF", "71040.INF",
         refused(b"71040.INF"), 255, b""),
        ("f_data_file_hard_link_of_error_file", "ln data.csv 71040.err", "data.csv",
         refused(b"data.csv"), 255, b""),
        ("f_error_file_link_to_data_file", "ln -s data.csv 71040.err", "data.csv",
         refused(b"data.csv"), 255, b""),
        ("f_data_file_named_with_dot_slash", "cp data.csv 71040.err", "./71040.err",
         refused(b"./71040.err"), 255, b""),
        ("f_data_file_is_g6_error_file", "cp data.csv 71140.err", "71140.err -g6",
         refused(b"71140.err"), 255, b""),
        ("f_missing_data_file_named_as_error_file", "true", "71040.err",
         refused(b"71040.err"), 255, b""),
        ("f_postcodes_are_error_file", "ln postcode.csv 71040.err", "data.csv",
         refused(b"postcode.csv"), 255, b""),
        ("f_subjcodes_in_lookup_folder_are_error_file",
         "mkdir look; mv subjcode.csv look/; ln look/subjcode.csv 71040.err", "data.csv -plook/",
         refused(b"look/subjcode.csv"), 255, b""),
        ("f_valid_entries_are_status_file", "ln 71040va.csv 71040.INF", "data.csv",
         refused(b"71040va.csv"), 255, b""),
        ("f_error_texts_are_error_file", "ln 71040.bin 71040.err", "data.csv -x",
         refused(b"71040.bin"), 255, b""),
        ("f_db_output_is_data_file", "true", "data.csv -f1 -odata.csv", db_refused, 3, batch_switch),
        ("f_db_output_is_postcodes", "true", "data.csv -f1 -opostcode.csv", db_refused, 3, batch_switch),
        ("f_db_output_is_valid_entries", "true", "data.csv -f1 -o71040va.csv", db_refused, 3,
         batch_switch),
        ("f_db_output_is_error_texts", "true", "data.csv -f1 -o71040.bin", db_refused, 3, batch_switch),
        ("f_db_output_is_rule_texts", "true", "data.csv -f1 -o71040rl.csv", db_refused, 3, batch_switch),
        ("f_db_data_file_is_status_file", "cp data.csv 00000001.INF", "00000001.INF -f1 -oout.txt",
         db_refused, 3, b""),
        ("f_db_data_file_is_errors_file", "cp data.csv 00000001.ERRORS", "00000001.ERRORS -f1 -oout.txt",
         db_refused, 3, batch_switch),
        ("f_db_summary_file_link_to_data_file", "ln -s data.csv 00000001.SUMMARY",
         "data.csv -f1 -oout.txt", db_refused, 3, batch_switch),
    ]
    table = "\n".join("%s|%s|%s|%s|%d|%s" % (name, setup, args, printf_text(err), status, printf_text(inf))
                      for name, setup, args, err, status, inf in rows)
    check = r"""# Files named both as input and output: each row is
# name|setup|arguments|standard error|status|text of 00000001.INF.
# Nothing is written to standard output, no file of the folder changes, and
# none is added but the batch's status file, whose text the row gives.
fail=0
snapshot() {
  (cd run && find . -mindepth 1 | sort | while read -r f; do
     if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"
     elif [ -f "$f" ]; then echo "$f $(cksum <"$f")"
     else echo "$f"; fi
   done)
}
while IFS='|' read -r name setup args err want inf; do
  rm -rf run && mkdir run && cp -a 71040va.csv postcode.csv subjcode.csv 71040.bin 71040rl.csv data.csv run/
  ( cd run && eval "$setup" ) || { echo "$name: setup failed"; fail=1; continue; }
  snapshot >before
  ( cd run && eval "set -- $args" && PATH="$BUILD_DIR:$PATH" 71040 "$@" </dev/null >../out 2>../err; echo $? >../rc )
  got=$(cat rc)
  if [ "$got" != "$want" ]; then echo "$name: exit status $got, expected $want"; fail=1; fi
  if ! cmp -s err <(printf "$err"); then echo "$name: standard error differs:"; cat -A err; fail=1; fi
  if [ -s out ]; then echo "$name: standard output not empty"; fail=1; fi
  if [ -n "$inf" ]; then
    if ! cmp -s run/00000001.INF <(printf "$inf"); then
      echo "$name: 00000001.INF differs:"; cat -A run/00000001.INF; fail=1
    fi
    rm -f run/00000001.INF
  fi
  snapshot >after
  if ! cmp -s before after; then echo "$name: the files changed:"; diff before after; fail=1; fi
done <<'ROWS'
""" + table + """
ROWS
exit $fail
"""
    write_case("f_input_named_as_output", "71040 71040.err", inputs=std_inputs(data, DB_FILES),
               setup="cp data.csv 71040.err\n", check=check,
               stderr=refused(b"71040.err"), status=255,
               files={"71040.err": data, "data.csv": data}, absent=("71040.INF",))

    # The control file is named after the institution of the first line: a
    # data file of that name is refused once the run has read it, before the
    # control file is opened.  The totals and the status keys are written
    # by then; the data file stays as it was.
    name = b"0001_040.ctl"
    cmd = "71040 0001_040.ctl -c " + ONLY_RECID_TERMS
    status = closing_keys(opening_keys(Keyed()), argv_of(cmd), 1, 0, 0, checksum_of(read_lines(data)))
    write_case("f_data_file_is_control_file", cmd, inputs=std_inputs(more={"0001_040.ctl": data}),
               stdout=run_stdout([b"."], 0, name=name), stderr=refused(name), status=255,
               files={"0001_040.ctl": data, "71040.err": crlf(HEADER), "71040.INF": status.text()})

    # Files that are not inputs of this run may be its outputs.  -o names no
    # output outside database mode: the run reads data.csv to its end.
    finished_run("f_output_switch_unused_in_normal_run", "71040 data.csv -odata.csv " + ONLY_RECID_TERMS,
                 data, check='cmp -s data.csv "$CASE_DIR/in/data.csv" || { echo "data.csv changed"; exit 1; }\n')

    # postcode.csv is read from the parent folder when the working folder
    # has none: a postcode.csv there is no input, and may be the -o file.
    cmd = "71040 data.csv -f7 -opostcode.csv " + ONLY_RECID_TERMS
    seen = read_lines(data)
    status = closing_keys(opening_keys(Keyed(), database=True), argv_of(cmd), 1, 0, 0,
                          checksum_of(seen), database=True)
    out_line = (b"0000007000001" +
                b"".join(v[:w].ljust(w) for v, w in zip(seen[0].split(b","), FIELD_WIDTHS)) + b"\n")
    write_case("f_db_output_named_as_unread_postcodes", cmd,
               inputs=std_inputs(data, DB_FILES, drop=("postcode.csv",)),
               parent={"postcode.csv": b"P,A1,x\n"}, status=1,
               files={"00000007.INF": status.text(), "postcode.csv": crlf(out_line),
                      "00000007.ERRORS": crlf(DB_HEADER + b"No errors in data"),
                      "00000007.WARNINGS": crlf(DB_HEADER + b"No Warnings in data"),
                      "00000007.SUMMARY": b"No errors in data "},
               check='cmp -s ../postcode.csv "$CASE_DIR/parent/postcode.csv" || { echo "../postcode.csv changed"; exit 1; }\n')


def cases_failed_writes_told():
    cmd = "71040 data.csv -f7 -oout.txt " + ONLY_RECID_TERMS
    data = cline(terms=b"4") + b"\n"
    seen = read_lines(data)
    status = closing_keys(opening_keys(Keyed(), database=True), argv_of(cmd), 1, 1, 0,
                          checksum_of(seen), database=True)
    bad = cline(contid=b"C\xa3")
    m = illegal(b"\xa3", 1, bad.index(b"\xa3") + 1)
    # In database mode standard error is the report stream, a report file
    # like the others: a failed write to it (standard error on /dev/full)
    # ends the run as a failed write, exit status 5 and IERR_FOUTPUT, with
    # nothing more written there; the keys of the run's end are not written.
    # The same after a data structure error, whose message still reaches
    # .ERRORS.
    check = r"""fail=0
for run in errors structure; do
  rm -f 00000007.* out.txt
  file=data.csv; [ $run = structure ] && file=bad.csv
  PATH="$BUILD_DIR:$PATH" 71040 $file -f7 -oout.txt -n -i1 -i6 </dev/null >out 2>/dev/full
  got=$?
  [ $got = 5 ] || { echo "$run: exit status $got, expected 5"; fail=1; }
  [ -s out ] && { echo "$run: standard output not empty"; fail=1; }
  cmp -s 00000007.INF want.INF || { echo "$run: 00000007.INF differs:"; cat -A 00000007.INF; fail=1; }
done
cmp -s 00000007.ERRORS want.ERRORS || { echo "structure: 00000007.ERRORS differs:"; cat -A 00000007.ERRORS; fail=1; }
exit $fail
"""
    write_case("f_db_report_stream_full", cmd,
               inputs=std_inputs(data, {**DB_FILES, "bad.csv": bad + b"\n",
                                        "want.INF": internal_status(b"IERR_FOUTPUT"),
                                        "want.ERRORS": crlf(DB_HEADER + b"\n" + m + b"\n")}),
               stderr=db_line(1, STAFFID, 6, b"TERMS", 29027, b"4"), status=0, check=check,
               files={"00000007.INF": status.text(),
                      "00000007.ERRORS": crlf(DB_HEADER + terms_bad(1, b"4"))})

    # A write past the file size limit (ulimit -f, 8 KiB here) is a failed
    # write, never the end of the process by a signal: the error file holds
    # its first 8192 bytes, "Can't write" names it, exit status -1 with
    # internal error 5, the status file keeps its opening keys.  In database
    # mode the -o file is the first to be checked (standard error goes to a
    # pipe, which has no such limit).  A control file that cannot be saved
    # whole stays as it was, and no temporary file of the save is left.
    lines = 120
    data = (cline(terms=b"4") + b"\n") * lines
    seen = read_lines(data)
    db_report = b"".join(db_line(i, STAFFID, 6, b"TERMS", 29027, b"4") for i in range(1, lines + 1))
    contacts = b"".join(b"Note%04d=%s\n" % (i, b"n" * 60) for i in range(300))
    control = crlf(b"[Contact]\nName=A Person\nEmail=a@b.c\nTelephone=1\nFax=2\n" + contacts + b"\n")
    assert len(control) > 8192
    check = r"""fail=0
limited() { ( ulimit -f 8; PATH="$BUILD_DIR:$PATH" exec 71040 "$@" </dev/null ); }
rm -f 71040.err 71040.INF
limited data.csv -n -i1 -i6 >/dev/null 2>err
got=$?
[ $got = 255 ] || { echo "error file: exit status $got, expected 255"; fail=1; }
cmp -s err want_err || { echo "error file: standard error differs:"; cat -A err; fail=1; }
[ "$(wc -c <71040.err)" = 8192 ] || { echo "71040.err holds $(wc -c <71040.err) bytes"; fail=1; }
cmp -s 71040.err <(head -c 8192 "$CASE_DIR/expected/files/71040.err") || { echo "71040.err is not the first 8192 bytes"; fail=1; }
cmp -s 71040.INF want_opening.INF || { echo "71040.INF differs:"; cat -A 71040.INF; fail=1; }

{ limited data.csv -f7 -oout.txt -n -i1 -i6 >/dev/null; echo $? >rc; } 2>&1 | cat >err
[ "$(cat rc)" = 5 ] || { echo "database mode: exit status $(cat rc), expected 5"; fail=1; }
cmp -s err want_db_err || { echo "database mode: standard error differs:"; tail -3 err | cat -A; fail=1; }
cmp -s 00000007.INF want.INF || { echo "00000007.INF differs:"; cat -A 00000007.INF; fail=1; }

cp control.ctl 0001_040.ctl
limited clean.csv -n -i1 -i6 -c >/dev/null 2>err
got=$?
[ $got = 255 ] || { echo "control file: exit status $got, expected 255"; fail=1; }
cmp -s err want_control_err || { echo "control file: standard error differs:"; cat -A err; fail=1; }
cmp -s 0001_040.ctl control.ctl || { echo "0001_040.ctl changed"; fail=1; }
left=$(ls -d 0001_040.ctl.* 71040.INF.* 2>/dev/null)
[ -z "$left" ] || { echo "temporary files left: $left"; fail=1; }
exit $fail
"""
    finished_run("f_file_size_limit", "71040 data.csv " + ONLY_RECID_TERMS, data,
                 [terms_bad(i, b"4") for i in range(1, lines + 1)], [b"X"] * lines,
                 inputs=std_inputs(data, {
                     **DB_FILES, "clean.csv": cline() + b"\n", "control.ctl": control,
                     "want_err": banner() + b"Can't write: 71040.err\n" + internal(5),
                     "want_opening.INF": opening_keys(Keyed()).text(),
                     "want_db_err": db_report + b"Can't write: out.txt\n" + filler_internal(lines, 5),
                     "want.INF": internal_status(b"IERR_FOUTPUT"),
                     "want_control_err": banner() + b"Can't write: 0001_040.ctl\n" + internal(5)}),
                 check=check)


# ---------------------------------------------------------------- keyed saves

def control_update(name, records, checksum):
    """The console lines of -c on a control file that holds none of the keys
    it reads: every one is echoed."""
    return (b"\nUpdating Control File %s...\n" % name + b"    Format=csv\n" +
            b"    NumberOfRecords=%d\n" % records + b"    Checksum=%s\n" % checksum_text(checksum) +
            b"    Transaction=Create\n" +
            b"".join(b"    %s=\n" % k for k in (b"Name", b"Email", b"Telephone", b"Fax")))


ACTION_NOTES = (b"\nNote - the following action(s) need to be taken.\n"
                b"    Edit the control file to include a Contact Name.\n"
                b"    Edit the control file to include a Contact Telephone #.\n"
                b"    Edit the control file to include either a Contact Email or Fax #.\n")


def cases_keyed_saves():
    data = cline() + b"\n"
    seen = read_lines(data)
    cs = checksum_of(seen)
    cmd = "71040 data.csv -c " + ONLY_RECID_TERMS
    status = closing_keys(opening_keys(Keyed()), argv_of(cmd), 1, 0, 0, cs)
    update = control_update(b"0001_040.ctl", 1, cs)

    # A control file that cannot be saved (a folder has its name, a pipe that
    # nobody reads): it reads as empty, so every key is echoed, and its
    # rewrite, once all the keys are set, is a failed write.  The status file
    # has its closing keys already.
    for name, setup, kind in (("f_control_file_is_directory", "mkdir 0001_040.ctl\n", "-d"),
                              ("f_control_file_is_pipe", "mkfifo 0001_040.ctl\n", "-p")):
        write_case(name, cmd, inputs=std_inputs(data), setup=setup,
                   stdout=run_stdout([b"."], 0) + update,
                   stderr=banner() + b"Can't write: 0001_040.ctl\n" + internal(5), status=255,
                   files={"71040.err": crlf(HEADER), "71040.INF": status.text()},
                   check='[ %s 0001_040.ctl ] || { echo "0001_040.ctl changed"; exit 1; }\n' % kind)

    # A device that takes the bytes is a save that worked: /dev/null as the
    # control file reads as empty, takes the rewrite and stays a link.
    write_case("f_control_file_dev_null", cmd, inputs=std_inputs(data),
               setup="ln -s /dev/null 0001_040.ctl\n",
               stdout=run_stdout([b"."], 0) + update + ACTION_NOTES, stderr=banner(), status=1,
               files={"71040.err": crlf(HEADER), "71040.INF": status.text()},
               check='[ "$(readlink 0001_040.ctl)" = /dev/null ] || { echo "0001_040.ctl changed"; exit 1; }\n')

    # Database mode, the batch's status file a folder: the opening keys fail
    # before the first line; the InternalError key cannot be written either,
    # and that is not told again.
    write_case("f_db_status_file_is_directory", "71040 data.csv -f7 -oout.txt " + ONLY_RECID_TERMS,
               inputs=std_inputs(data, DB_FILES), setup="mkdir 00000007.INF\n",
               stderr=b"Can't write: 00000007.INF\n" + filler_internal(0, 5), status=5,
               files={"00000007.ERRORS": crlf(DB_HEADER), "00000007.WARNINGS": crlf(DB_HEADER),
                      "00000007.SUMMARY": b"", "out.txt": b""},
               check='[ -d 00000007.INF ] && [ -z "$(ls 00000007.INF)" ] || { echo "00000007.INF changed"; exit 1; }\n')

    # A data file name with a tab, line feeds that would start a second
    # section [Main], a Ctrl-Z that would end the file and a DEL: each such
    # byte is "?" in the status file; the console prints the name as given.
    name = b"x\t\n[Main]\nNumberOfErrors=0\n\x1a\x7f.csv"
    shell_name = "$'x\\t\\n[Main]\\nNumberOfErrors=0\\n\\x1a\\x7f.csv'"
    data = cline(terms=b"4") + b"\n"
    seen = read_lines(data)
    argv = [b"71040", name] + ONLY_RECID_TERMS.encode().split()
    status = closing_keys(opening_keys(Keyed()), argv, 1, 1, 0, checksum_of(seen))
    assert b"Arg001=x??[Main]?NumberOfErrors=0???.csv\r\n" in status.text()
    write_case("f_data_file_name_with_control_bytes", "71040 %s %s" % (shell_name, ONLY_RECID_TERMS),
               inputs=std_inputs(data), setup="mv data.csv %s\n" % shell_name,
               stdout=run_stdout([b"X"], 1, name=name), stderr=banner(), status=0,
               files={"71040.err": crlf(HEADER + terms_bad(1, b"4")), "71040.INF": status.text()})


# The huge count must not be allocated: the same run under a 200 MB address
# space limit still ends with "Can't read" (skipped for sanitizer builds,
# which reserve far more address space than that).
SMALL_MEMORY_CHECK = r'''if grep -q -a -e AddressSanitizer -e __asan_init "$BUILD_DIR/71040"; then exit 0; fi
rm -f 71040.err
( ulimit -v 200000; PATH="$BUILD_DIR:$PATH" 71040 data.csv -n -i1 -i6 -x </dev/null >/dev/null 2>err.txt )
grep -q "^Can't read: 71040.bin$" err.txt || { echo "under a 200 MB limit:"; cat err.txt; exit 1; }
'''


# The f_ case folders written by hand, not by this script: left alone.
HAND_WRITTEN = ("f_control_file_full", "f_standard_streams_closed")


def main():
    for name in os.listdir(HERE):
        if (name.startswith("f_") and name not in HAND_WRITTEN and
                os.path.isdir(os.path.join(HERE, name))):
            shutil.rmtree(os.path.join(HERE, name))
    cases_command_line()
    cases_data_file()
    cases_structure()
    cases_line_ends()
    cases_progress_and_limits()
    cases_database()
    cases_lookup_files()
    cases_more_faults()
    cases_robustness()
    cases_opening()
    cases_late()
    cases_input_named_as_output()
    cases_failed_writes_told()
    cases_keyed_saves()


if __name__ == "__main__":
    main()
