#!/usr/bin/env python3
"""The JSON report and the SARIF log against the run's other outputs.

    check_reports.py BUILD_DIR SOURCE_DIR

Each run of the table below is made in a fresh folder: as it stands, with
--json and --sarif added, and with --json alone.  Then:
  - every other output (console, exit status, every file the run leaves) is
    byte for byte the run without the switches; the status file differs
    only by the Args section, which holds the command line;
  - the JSON report validates against docs/report.schema.json, the SARIF
    log against the SARIF 2.1.0 schema and with the SARIF Multitool's
    validate (tools/sarif, when npm has installed it there);
  - the findings are the error lines of the error file (in database mode the
    report stream's lines and the .ERRORS and .WARNINGS files), one for one:
    each line is rebuilt from its finding in the run's layout;
  - the counts are the status file's and, in database mode, the .SUMMARY's;
  - each finding's column and length pick its value out of its line, at its
    byte offset in the data file; the size and SHA-256 are the file's;
  - the SARIF results are the findings, and its rules the report's;
  - the JSON report written alone is the one written beside the SARIF log.
Exits 1 when a check fails.
"""
import glob
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema

BUILD, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
MULTITOOL = os.path.join(SOURCE, "tools", "sarif", "node_modules", ".bin", "sarif-multitool")
SARIF_SCHEMA = os.path.join(SOURCE, "tools", "sarif", "node_modules", "@microsoft",
                            "sarif-multitool-linux", "sarif-2.1.0.json")

failures = []
checks = 0


def check(condition, what):
    global checks
    checks += 1
    if not condition:
        failures.append(what)
    return condition


# ---------------------------------------------------------------- data files

def csv_line(fields):
    return b",".join(fields)


def sample(name):
    with open(os.path.join(BUILD, "data", "samples", name), "rb") as f:
        return f.read()


def with_structure_errors():
    """The contract sample with an illegal character (line 4), an empty
    line (after line 8) and a short line (after line 12)."""
    lines = sample("contract_sample.csv").split(b"\n")
    lines[3] = lines[3].replace(b",C0004,", b",C0\x0104,")
    lines.insert(8, b"")
    lines.insert(13, b"71040,0012,A")
    return b"\n".join(lines)


def crlf_ctrl_z_quoted():
    """CR LF line ends, a quoted field, and a Ctrl-Z before the last lines:
    the digest takes the bytes after it too."""
    lines = sample("contract_sample.csv").split(b"\n")[:12]
    lines[2] = lines[2].replace(b",C0003,", b',"C0,03",')
    first, rest = lines[5].split(b",", 1)
    lines[5] = b'"' + first + b'",' + rest
    text = b"\r\n".join(lines[:9]) + b"\r\n\x1a" + b"\r\n".join(lines[9:])
    return text


def tab_separated():
    """The person sample with tabs for commas: read with -tt, under -y (a tab
    is an illegal character)."""
    return sample("person_sample.csv").replace(b",", b"\t")


def latin1_value():
    """Under -y a byte above 127 in a value: one character in the report."""
    lines = sample("contract_sample.csv").split(b"\n")
    lines[1] = lines[1].replace(b",C0002,", b",C\xe90\"02,")
    return b"\n".join(lines)


# ---------------------------------------------------------------- the runs

# name, program, data file name, its bytes (None: the sample), switches,
# where the report switches go (before or after the rest).
RUNS = [
    ("contract csv", "71040", "contract_sample.csv", None, [], "after"),
    ("contract fixed", "71040", "contract_sample.txt", None, ["-tf"], "after"),
    ("contract csv -x", "71040", "contract_sample.csv", None, ["-x"], "before"),
    ("contract fixed -x -w0", "71040", "contract_sample.txt", None, ["-tf", "-x", "-w0"], "after"),
    ("person csv", "71030", "person_sample.csv", None, [], "after"),
    ("person fixed -x -w0", "71030", "person_sample.txt", None, ["-tf", "-x", "-w0"], "before"),
    ("contract -e2 stops", "71040", "contract_sample.csv", None, ["-e2"], "after"),
    ("person -e1 -w0 stops", "71030", "person_sample.csv", None, ["-e1", "-w0"], "after"),
    ("structure errors -y", "71040", "structure.csv", with_structure_errors(), ["-y", "-x"], "after"),
    ("structure error stops", "71040", "structure.csv", with_structure_errors(), [], "after"),
    ("ignored rules -j", "71040", "contract_sample.csv", None, ["-j29024", "-j29035", "-w0"], "after"),
    ("marked fields -i", "71040", "contract_sample.txt", None, ["-tf", "-i4", "-i9"], "after"),
    ("only marked fields -n", "71040", "contract_sample.csv", None, ["-n", "-i4", "-i9", "-i23"], "after"),
    ("layout -h", "71040", "contract_sample.csv", None, ["-h", "-x", "-w0"], "after"),
    ("layout -r -v", "71040", "contract_sample.txt", None, ["-tf", "-r", "-v"], "after"),
    ("layout -v -x", "71030", "person_sample.csv", None, ["-v", "-x"], "after"),
    ("layout -uc", "71040", "contract_sample.csv", None, ["-uc", "-w0"], "after"),
    ("layout -uf", "71030", "person_sample.txt", None, ["-tf", "-uf"], "after"),
    ("database mode", "71040", "contract_sample.csv", None, ["-f7", "-odb.out"], "after"),
    ("database mode fixed", "71030", "person_sample.txt", None, ["-f12", "-odb.out", "-tf", "-e3"], "before"),
    ("database mode structure error", "71040", "structure.csv", with_structure_errors(), ["-f3", "-odb.out"], "after"),
    ("CR LF, quotes, Ctrl-Z", "71040", "crlf.csv", crlf_ctrl_z_quoted(), ["-x"], "after"),
    ("a byte above 127 -y", "71040", "latin1.csv", latin1_value(), ["-y"], "after"),
    ("tab separated -tt -y", "71030", "person.tab", tab_separated(), ["-tt", "-y", "-w0"], "after"),
    # Runs that fail: the reports are still ended, with the failure.
    ("valid entries missing", "71040", "contract_sample.csv", None, ["-x"], "after", ["71040va.csv"]),
    ("database mode, error texts missing", "71030", "person_sample.csv", None, ["-f4", "-odb.out"], "after",
     ["71030.bin"]),
]


def lay_out(folder, data_name, data, missing=()):
    for path in glob.glob(os.path.join(BUILD, "data", "*")):
        if os.path.isfile(path) and os.path.basename(path) not in missing:
            shutil.copy(path, folder)
    for path in glob.glob(os.path.join(BUILD, "data", "samples", "*")):
        shutil.copy(path, folder)
    if data is not None:
        with open(os.path.join(folder, data_name), "wb") as f:
            f.write(data)


def run(folder, program, words):
    done = subprocess.run([os.path.join(BUILD, program)] + words, cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True)
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return done.returncode, done.stdout, done.stderr, files


def untimed(text):
    """The clock's figures aside."""
    text = re.sub(rb"\n[0-9]+ seconds elapsed\. [0-9]+ records/second\.",
                  b"\nN seconds elapsed. N records/second.", text)
    return re.sub(rb"(SecondsElapsed|SecondsPerRecord)=[0-9]+", rb"\1=N", text)


def without_args(status_file):
    """The status file without its Args section (the command line)."""
    return re.sub(rb"\[Args\]\r\n(?:[^\r\n\[]*\r\n)*\r\n", b"", status_file)


# ---------------------------------------------------------------- error lines

def b(text):
    """A report's text as the bytes of the data file (one byte a character)."""
    return text.encode("latin-1")


def bracketed(data):
    return b"<" + (data + b">" if len(data) <= 41 else data[:41] + b"...>")


def line_pattern(f, layout, fixed, database=False, batch=0, record_number=40):
    """The error line of finding f in the layout, as a regular expression
    (the error text is padded to its 32 characters by blanks, or stops
    short)."""
    data = b(f["value"]) if fixed else b(f["value"])[:127]
    ident = b(f["staffId"])
    text = re.escape(b(f["shortText"] or "")) + (b" *" if f["shortText"] else b"")
    head = b"%08d %-16s %03d %-8s %06d %04d " % (f["line"], ident, f["field"], b(f["fieldName"]), f["rule"],
                                                 f["severityNumber"])
    if database:
        return re.escape(b"%011d%011d%-16s%03d%-8s%06d%04d%-40s" % (
            batch, f["line"], ident, f["field"], b(f["fieldName"]), f["rule"], f["severityNumber"], data))
    if layout == "L1":
        return re.escape(head) + text + re.escape(b" <" + data + b">" + b" " * 8 + b" " * 4 + b" " * 8 + b" " * 4)
    if layout == "L2":
        return re.escape(head) + text + re.escape(b" <%100s>" % data + b" " * 24)
    if layout == "L3":
        raw = b"%08d %-16s %02d %03d %-8s %06d %04d " % (f["line"], ident, record_number,
                                                        f["field"], b(f["fieldName"]), f["rule"],
                                                        f["severityNumber"])
        return re.escape(raw) + text + re.escape(b" <" + data + b"> " + b"    " + b" " + b"    ")
    if layout == "uf":
        return re.escape(b"%08d %-16s %03d %-8s %06d %04d %-40s %-500s" % (
            f["line"], ident, f["field"], b(f["fieldName"]), f["rule"], f["severityNumber"], bracketed(data),
            b(f["message"])))
    if layout == "uc":
        return re.escape(b'%08d,"%s",%03d,%s,%06d,%04d,"%s","%s"' % (
            f["line"], ident, f["field"], b(f["fieldName"]), f["rule"], f["severityNumber"], bracketed(data),
            b(f["message"])))
    raise ValueError(layout)


def error_lines(text):
    """The lines of an error file that report a broken rule (not the header,
    a data structure error, or a -v line of a field that broke none)."""
    out = []
    for line in text.split(b"\r\n"):
        m = re.match(rb"^(\d{8}) .{16} (?:\d\d )?\d{3} \S+ +(\d{6}) ", line) or \
            re.match(rb'^(\d{8}),"[^"]*",\d{3},[^,]*,(\d{6}),', line)
        if m and m.group(2) != b"000000":
            out.append(line)
    return out


def report_stream_lines(text):
    return [line for line in text.split(b"\n") if re.match(rb"^\d{22}", line)]


def layout_of(switches):
    if "-uc" in switches:
        return "uc"
    if "-uf" in switches:
        return "uf"
    if "-h" in switches:
        return "L2"
    if "-r" in switches:
        return "L3"
    return "L1"


def same_lines(lines, findings, pattern_of, label):
    check(len(lines) == len(findings), "%s: %d lines, %d findings" % (label, len(lines), len(findings)))
    for line, f in zip(lines, findings):
        if not check(re.fullmatch(pattern_of(f), line), "%s: finding %r is not the line %r" % (label, f, line)):
            return


# ---------------------------------------------------------------- one run

def key(status_file, name):
    m = re.search(rb"\r\n" + name.encode() + rb"=([^\r]*)\r\n", b"\r\n" + status_file)
    return m.group(1).decode() if m else None


def check_run(json_schema, sarif_schema, name, program, data_name, data, switches, where, missing=()):
    label = name
    with tempfile.TemporaryDirectory() as plain_dir, tempfile.TemporaryDirectory() as report_dir:
        lay_out(plain_dir, data_name, data, missing)
        lay_out(report_dir, data_name, data, missing)
        plain_words = [data_name] + switches
        extra = ["--json=report.json", "--sarif=report.sarif"]
        report_words = extra + plain_words if where == "before" else plain_words + extra
        status, out, err, files = run(plain_dir, program, plain_words)
        r_status, r_out, r_err, r_files = run(report_dir, program, report_words)

        # Every other output as the run without the switches.
        check(r_status == status, "%s: exit status %d, without the switches %d" % (label, r_status, status))
        check(untimed(r_out) == untimed(out), "%s: standard output differs" % label)
        check(untimed(r_err) == untimed(err), "%s: standard error differs" % label)
        reports = {n: r_files.pop(n, None) for n in ("report.json", "report.sarif")}
        check(sorted(r_files) == sorted(files), "%s: files %s, without the switches %s" % (label, sorted(r_files),
                                                                                            sorted(files)))
        for n in files:
            mine, theirs = untimed(r_files.get(n, b"")), untimed(files[n])
            if n.endswith(".INF"):
                check(b"Arg%03d=--json=report.json" % (report_words.index(extra[0]) + 1) in mine or
                      b"[Args]" not in theirs, "%s: %s lacks the switch in Args" % (label, n))
                mine, theirs = without_args(mine), without_args(theirs)
            check(mine == theirs, "%s: %s differs" % (label, n))
        if not check(reports["report.json"] is not None and reports["report.sarif"] is not None,
                     "%s: no report written" % label):
            return
        # The JSON report written alone is the one written beside the SARIF
        # log (whose head makes every rule's texts early), but for the switches.
        with tempfile.TemporaryDirectory() as json_dir:
            lay_out(json_dir, data_name, data, missing)
            json_words = [w for w in report_words if w != extra[1]]
            alone = run(json_dir, program, json_words)[3].get("report.json")
        no_switches = re.compile(rb'"switches": \[[^\]]*\]')
        check(alone is not None and no_switches.sub(b"", alone) == no_switches.sub(b"", reports["report.json"]),
              "%s: the JSON report written alone differs from the one beside the SARIF log" % label)

        report = json.loads(reports["report.json"])
        sarif = json.loads(reports["report.sarif"])
        check(reports["report.json"].count(b"\n") == reports["report.json"].count(b"\r\n"),
              "%s: the JSON report's line ends are not CR LF" % label)

        # The schemas.
        errors = sorted(json_schema.iter_errors(report), key=str)
        check(not errors, "%s: the report does not validate: %s" % (label, errors[:1]))
        if sarif_schema is not None:
            errors = sorted(sarif_schema.iter_errors(sarif), key=str)
            check(not errors, "%s: the SARIF log does not validate: %s" % (label, errors[:1]))
        if os.path.exists(MULTITOOL):
            done = subprocess.run([MULTITOOL, "validate", "report.sarif", "-o", "validation.sarif"],
                                  cwd=report_dir, capture_output=True)
            with open(os.path.join(report_dir, "validation.sarif"), "rb") as f:
                results = json.load(f)["runs"][0].get("results", [])
            bad = [r["message"] for r in results if r.get("level", "warning") == "error"]
            check(done.returncode == 0 and not bad, "%s: the SARIF Multitool: %s %s" % (label, done.stdout[-400:],
                                                                                        bad[:2]))

        findings = report["findings"]
        database = any(s.startswith("-f") for s in switches)
        fixed = "-tf" in switches
        if missing:
            # The run fails at its start: no finding, the failure told as
            # the program tells it, the reports ended all the same.
            check(findings == [] and report["partial"] and report["stopReason"] == "failure" and
                  report["failure"]["internalError"] == 4 and report["exitStatus"] % 256 == status and
                  b"Can't open: %s\n" % missing[0].encode() in err and
                  report["failure"]["message"] == "Can't open: " + missing[0],
                  "%s: the failure %r" % (label, report["failure"]))
            check(sarif["runs"][0]["invocations"][0]["executionSuccessful"] is False, "%s: SARIF failure" % label)
            return

        # The findings, one for one with the error lines.
        if database:
            batch = int(next(s for s in switches if s.startswith("-f"))[2:])
            same_lines(report_stream_lines(r_err), findings,
                       lambda f: line_pattern(f, "L1", fixed, database=True, batch=batch), label + " (report stream)")
            stem = "%08d" % batch
            same_lines(error_lines(files[stem + ".ERRORS"]), [f for f in findings if f["severity"] == "error"],
                       lambda f: line_pattern(f, "L1", fixed), label + " (.ERRORS)")
            limit = int(next((s[2:] for s in switches if s.startswith("-e")), "1000"))
            warnings = [f for f in findings if f["severity"] == "warning"][:limit]
            same_lines(error_lines(files[stem + ".WARNINGS"]), warnings, lambda f: line_pattern(f, "L1", fixed),
                       label + " (.WARNINGS)")
            if report["stopReason"] is None:
                summary = dict((int(r), int(c)) for r, c in re.findall(
                    rb"\r\nRule (\d+) \((?: Error |Warning)\) : Count of Records = (\d+)", files[stem + ".SUMMARY"]))
                counts = dict((r["rule"], r["count"]) for r in report["rules"] if r["count"])
                check(summary == counts, "%s: counts %s, the summary's %s" % (label, counts, summary))
            status_file = files[stem + ".INF"]
        else:
            error_file = files["71040.err" if program == "71040" else "71030.err"]
            number = 40 if program == "71040" else 30
            same_lines(error_lines(error_file), findings,
                       lambda f: line_pattern(f, layout_of(switches), fixed, record_number=number),
                       label + " (error file)")
            status_file = files[program + ".INF"]
            level = int(next((s[2:] for s in switches if s.startswith("-w")), "10"))
            for r in report["rules"]:
                written = len([f for f in findings if f["rule"] == r["rule"]])
                if r["severityNumber"] >= level and "-h" not in switches:
                    check(r["count"] == written, "%s: rule %d counts %d, %d written" % (label, r["rule"], r["count"],
                                                                                       written))
        totals = report["totals"]
        if report["stopReason"] != "dataStructureError":
            check(key(status_file, "NumberOfRecords") == str(totals["lines"]), "%s: lines" % label)
            check(key(status_file, "NumberOfErrors") == str(totals["errors"]), "%s: errors" % label)
            check(key(status_file, "NumberOfWarnings") == str(totals["warnings"]), "%s: warnings" % label)
        check(sum(r["count"] for r in report["rules"] if r["severity"] == "error") == totals["errors"],
              "%s: the error rules' counts are not the errors" % label)
        check(report["exitStatus"] % 256 == status, "%s: exitStatus" % label)
        check(report["valid"] == (status == 1 and totals["dataStructureErrors"] == 0), "%s: valid" % label)
        limit = next((int(s[2:]) for s in switches if s.startswith("-e")), 1000)
        if report["stopReason"] == "errorLimit":
            check(totals["errors"] >= limit and report["stoppedAtLine"] == totals["lines"],
                  "%s: stopped at the limit" % label)
        if report["stopReason"] == "dataStructureError":
            check(report["stoppedAtLine"] == totals["lines"] and totals["dataStructureErrors"] == 1,
                  "%s: stopped by a data structure error" % label)
        check(report["partial"] == (report["stopReason"] is not None), "%s: partial" % label)
        check(report["switches"] == [w for w in report_words if w.startswith("-")], "%s: switches" % label)
        check(report["program"]["name"] == program and report["record"] == program, "%s: program" % label)

        # Where each finding stands; the file's size and digest.
        with open(os.path.join(report_dir, data_name), "rb") as f:
            bytes_ = f.read()
        check(report["dataFile"] == {"name": data_name, "size": len(bytes_),
                                     "sha256": hashlib.sha256(bytes_).hexdigest()}, "%s: dataFile" % label)
        for f in findings:
            start = f["byteOffset"] + f["column"] - 1
            value = b(f["value"])
            check(bytes_[start:start + f["length"]] == value[:f["length"]] and f["length"] == len(value),
                  "%s: finding %r does not stand at its column" % (label, f))
            check(bytes_.rfind(b"\n", 0, f["byteOffset"]) == f["byteOffset"] - 1, "%s: byte offset" % label)

        # The SARIF log says the same.
        srun = sarif["runs"][0]
        rules = srun["tool"]["driver"]["rules"]
        check([r["id"] for r in rules] == ["%05d" % r["rule"] for r in report["rules"]], "%s: SARIF rules" % label)
        check(all(r.get("shortDescription", {}).get("text") == q["shortText"] or
                  (q["shortText"] in (None, "") and "shortDescription" not in r)
                  for r, q in zip(rules, report["rules"])), "%s: SARIF short texts" % label)
        results = srun["results"]
        check(len(results) == len(findings), "%s: %d results, %d findings" % (label, len(results), len(findings)))
        for res, f in zip(results, findings):
            region = res["locations"][0]["physicalLocation"]["region"]
            check(res["ruleId"] == "%05d" % f["rule"] and res["level"] == f["severity"] and
                  rules[res["ruleIndex"]]["id"] == res["ruleId"] and region["startLine"] == f["line"] and
                  region["startColumn"] == f["column"] and region["endColumn"] == f["column"] + f["length"] and
                  res["message"]["text"] == '%s (%s: "%s")' % (f["message"], f["fieldName"], f["value"]),
                  "%s: result %r is not finding %r" % (label, res, f))
        invocation = srun["invocations"][0]
        check(invocation["exitCode"] == status and invocation["properties"]["partial"] == report["partial"],
              "%s: the invocation" % label)
        check(srun["artifacts"][0].get("hashes", {}).get("sha-256") == report["dataFile"]["sha256"],
              "%s: the artifact's digest" % label)


def main():
    with open(os.path.join(SOURCE, "docs", "report.schema.json")) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    json_schema = jsonschema.Draft202012Validator(schema)
    sarif_schema = None
    if os.path.exists(SARIF_SCHEMA):
        with open(SARIF_SCHEMA) as f:
            s = json.load(f)
        sarif_schema = jsonschema.validators.validator_for(s)(s)
    else:
        print("note: tools/sarif is not installed (npm ci there): the SARIF log is checked without its schema "
              "and the Multitool")
    for row in RUNS:
        check_run(json_schema, sarif_schema, *row)
    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
