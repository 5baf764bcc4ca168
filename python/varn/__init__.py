"""The record validators 71040 (contract record) and 71030 (person record),
called from Python.

    import varn
    result = varn.validate("71040", "data.csv", ["-x"], folder=".")
    result.status        # the exit status: 0 errors were found, 1 none
    for f in result.findings:
        print(f.line, f.staff_id, f.field_name, f.rule, f.severity, f.value)
    result.totals.errors, result.totals.rule_counts[29024]

One call is one run of the program: ``validate(record, data_file, switches,
folder)`` does what the command line ``<record> <data_file> <switches...>``
does when it is run in ``folder`` (None: the process's working folder, which
is never changed).  It reads the same files there and writes the same files
(71040.err, 71040.INF, the database-mode files, ...), and ``status`` is the
exit status the program ends with.  The words of the command line are the
record code (the program name the status file records), the data file and
the switches, each a str (encoded as the file system's names are) or bytes.

The result:

- ``findings``: every broken rule the run reports, in report order: the
  error lines of the error file (with ``-w0`` its warnings too), in database
  mode the lines of the report stream.  Each a Finding: line, byte_offset
  (where the line starts in the data file), staff_id, field_number,
  field_name, rule, severity ("error" or "warning"), level (the severity's
  number: 99, 98, 9 ...), value (the field's value as the error line shows
  it), short_text (the short error text as the error line shows it, loaded
  with -x and in database mode; the shipped stores fill each text with
  blanks to 32 characters), message (the long message, loaded in database
  mode); None where the run has none.
- ``totals``: lines, errors, warnings (as the status file counts them),
  rule_counts ({rule: breaks} for every rule of the record, in the order of
  the rules summary; warnings below the warning level are counted there
  too), stopped_at_limit (the maximum number of errors, -e, stopped the
  run), data_structure_error, internal_error (0), message (""), status,
  and rules (each rule's RuleCount: rule, field_number, severity, level as
  compiled, count).
- ``stdout`` and ``stderr``: what the program writes to its console, as
  bytes.  With ``capture=False`` the console goes to the process's own
  standard output and error instead, as the program's does, and both are
  None.
- ``record`` and ``rules_version`` ("1.3" for 71040, "1.2" for 71030).

Values are the bytes of the data file, decoded as Latin-1: every byte is one
character (``value.encode("latin-1")`` gives the bytes back), so nothing is
lost whatever the file's encoding.  So are the short texts and the long
messages.  The messages of failures are decoded as the file system's names
are, so the names in them read as they were given.

Failures: a run that ends with an internal error raises ``varn.Error``,
carrying the program's own message (``str(error)``, ``error.message``:
"Can't open: data.csv"), the exit status (``error.status``: -1 in a normal
run, which a shell shows as 255; the internal error in database mode) and
the internal error (``error.internal_error``, 1 to 6), and the run's result
so far (``error.result``, its captured console among it).  That is a record
the library does not have ("Unknown record: ..."), a folder that cannot be
opened, a data file or another file that cannot be opened, read or written,
and also every command-line usage error (an unknown switch, a second data
file name; no word at all after the record code, which writes the usage
text and has the message "Internal Error: #1"), since such a run validated
nothing.  A run that found errors in the data, a data
structure error among them, is not an exception: its result says so.

Finding the library (libvarn.so), the first that applies: the ``library=``
argument of a call; the environment variable VARN_LIBRARY; the library
installed beside this package by ``cmake --install`` (the install records
where, in the package's ``_installed.py``); the source tree's
``build/lib/libvarn.so``, when the package is imported from the source tree.

Runs in several threads at once are independent; each should have a
folder of its own, as runs in separate processes would.  A run does not
hold the interpreter while it reads, so other threads go on.
"""

from __future__ import annotations

import ctypes
import dataclasses
import os
import sys
from typing import NamedTuple

from . import _library
from ._library import library_path

__all__ = ["validate", "Result", "Finding", "Totals", "RuleCount", "Error", "version", "rules_version",
           "library_path"]


class Error(Exception):
    """A run that ended with an internal error; str() is the program's message."""

    def __init__(self, message: str, status: int, internal_error: int, result: Result | None = None):
        super().__init__(message)
        self.message = message
        self.status = status
        self.internal_error = internal_error
        self.result = result


class Finding(NamedTuple):
    """One broken rule as the run reports it."""
    line: int
    byte_offset: int
    staff_id: str | None
    field_number: int
    field_name: str
    rule: int
    severity: str  # "error" (level 10 or more) or "warning"
    level: int
    value: str | None
    short_text: str | None
    message: str | None


class RuleCount(NamedTuple):
    """A rule of the record and its breaks in the run."""
    rule: int
    field_number: int
    severity: str
    level: int  # as compiled
    count: int


@dataclasses.dataclass(frozen=True)
class Totals:
    """What the run came to."""
    lines: int
    errors: int
    warnings: int
    rule_counts: dict[int, int] = dataclasses.field(repr=False)
    stopped_at_limit: bool
    data_structure_error: bool
    internal_error: int
    message: str
    status: int
    rules: tuple[RuleCount, ...] = dataclasses.field(repr=False)


@dataclasses.dataclass(frozen=True)
class Result:
    """Everything a run handed back."""
    record: str
    rules_version: str | None
    status: int
    findings: list[Finding] = dataclasses.field(repr=False)
    totals: Totals
    stdout: bytes | None = dataclasses.field(repr=False)
    stderr: bytes | None = dataclasses.field(repr=False)


def _severity(level: int) -> str:
    return "error" if level >= 10 else "warning"


def _text(pointer: int | None, length: int) -> str | None:
    if not pointer:
        return None
    return ctypes.string_at(pointer, length).decode("latin-1")


def _word(word: str | bytes | os.PathLike) -> bytes:
    encoded = os.fsencode(word)
    if b"\0" in encoded:
        raise ValueError("embedded null byte in " + repr(word))
    return encoded


class _Run:
    """What one run hands its callbacks: collected here, turned into a
    Result at the end.  A callback never lets an exception into the
    library: the first one is kept and raised after the run."""

    def __init__(self) -> None:
        self.out = bytearray()
        self.err = bytearray()
        self.findings: list[Finding] = []
        self.totals: Totals | None = None
        self.raised: BaseException | None = None

    def console(self, _context, stream, pointer, length):
        if self.raised is not None or length == 0:
            return
        try:
            (self.out if stream == 1 else self.err).extend(ctypes.string_at(pointer, length))
        except BaseException as e:  # nothing may cross into the library
            self.raised = e

    def finding(self, _context, pointer):
        if self.raised is not None:
            return
        try:
            f = pointer.contents
            self.findings.append(Finding(
                f.line, f.byte_offset, _text(f.staff_id, f.staff_id_length), f.field_number,
                (f.field_name or b"").decode("latin-1"), f.rule, "error" if f.is_error else "warning",
                f.severity, _text(f.value, f.value_length),
                _text(f.short_text, f.short_text_length),
                f.message.decode("latin-1") if f.message is not None else None))
        except BaseException as e:
            self.raised = e

    def take_totals(self, _context, pointer):
        try:
            t = pointer.contents
            rules = tuple(RuleCount(r.rule, r.field_number, _severity(r.severity), r.severity, r.count)
                          for r in (t.rules[i] for i in range(t.rule_count)))
            counts: dict[int, int] = {}
            for r in rules:
                counts[r.rule] = counts.get(r.rule, 0) + r.count
            self.totals = Totals(t.lines, t.errors, t.warnings, counts, bool(t.stopped_at_limit),
                                 bool(t.data_structure_error), t.internal_error,
                                 os.fsdecode(t.message or b""), t.status, rules)
        except BaseException as e:
            if self.raised is None:
                self.raised = e


def validate(record: str, data_file: str | bytes | os.PathLike | None, switches=(),
             folder: str | bytes | os.PathLike | None = None, *, capture: bool = True,
             library: str | os.PathLike | None = None) -> Result:
    """Runs the validator of ``record`` ("71040" or "71030") on ``data_file``
    with the switches (a list of words, such as ["-x", "-e0"]) in ``folder``,
    as the module's docstring says.  ``data_file`` None leaves the file name
    off the command line.  Raises varn.Error for a run that ended with an
    internal error."""
    if isinstance(switches, (str, bytes)):
        raise TypeError("switches is a list of words, such as ['-x'], not " + repr(switches))
    words = [_word(record)]
    if data_file is not None:
        words.append(_word(data_file))
    words.extend(_word(s) for s in switches)
    where = _word(folder) if folder is not None else None
    lib = _library.load(library)

    run = _Run()
    # The callbacks live as long as the call.
    console = _library.CONSOLE(run.console) if capture else _library.CONSOLE()
    finding = _library.FINDING(run.finding)
    totals = _library.TOTALS(run.take_totals)
    calls = _library.Callbacks(None, console, finding, totals)
    argv = (ctypes.c_char_p * len(words))(*words)
    if not capture:
        # What Python has buffered comes before the program's lines.
        for stream in (sys.stdout, sys.stderr):
            try:
                stream.flush()
            except (AttributeError, OSError, ValueError):
                pass
    status = lib.varn_validate(words[0], len(words), argv, where, ctypes.byref(calls))
    if run.raised is not None:
        raise run.raised

    if run.totals is None:
        # The library tells the totals of every run it could finish.
        raise Error("The run ended without its totals", status, 0)
    rules_version_text = lib.varn_rules_version(words[0])
    result = Result(os.fsdecode(words[0]), rules_version_text.decode("ascii") if rules_version_text else None,
                    status, run.findings, run.totals, bytes(run.out) if capture else None,
                    bytes(run.err) if capture else None)
    if run.totals.internal_error != 0:
        raise Error(run.totals.message, status, run.totals.internal_error, result)
    return result


def version(library: str | os.PathLike | None = None) -> str:
    """The library's version, the validators' own ("2.27")."""
    return _library.load(library).varn_version().decode("ascii")


def rules_version(record: str, library: str | os.PathLike | None = None) -> str | None:
    """The rules version of a record ("1.3" for 71040), None for a record the
    library does not have."""
    text = _library.load(library).varn_rules_version(_word(record))
    return text.decode("ascii") if text is not None else None
