# Shared pieces of the end-to-end cases' make_expected.sh scripts, so that a
# case script says only what is its own: its command line, its data, and the
# expected lines that no other case has.  Every line is printed with the
# report's own format; nothing is captured from the programs.
#
# A case script runs with set -eu in its own folder, sources this file
# (. ../../lib/expected.sh), starts the folder with new_case (or a helper
# that calls it), then writes its own inputs and expected files.
#
# Helpers, in the order they stand below:
#   values           rules_version, date_written
#   text tools       crlf, checksum
#   the case folder  new_case, expect_console, five_lines_run,
#                    warning_and_clean_run, control_case, ctl_not_written,
#                    store_unreadable
#   input files      line, clean, warning, lookup_files, five_lines,
#                    rule_texts, text_29016, text_29018, two_text_store_setup
#   console          banner, processing, store_loading, loading, progress,
#                    totals, run_output, filler
#   error file       head_std, head_x, head_h, l1, l2, five_errors, not_found,
#                    five_errors_x, warning_l1
#   database mode    db_line, warning_db_line, head_db, db_no_errors,
#                    summary_field, summary_rule, widths, db_fields, db_record
#   status and control files
#                    section, ctl_front, ctl_contact, complete_file,
#                    ctl_created, updating, echo_key, note, email_or_fax,
#                    ctl_created_echo, not_usable

rules_version=1.3
date_written='2006-09-29 15:53:16'

crlf() { perl -pe 's/\n/\r\n/g'; }

# checksum: XOR of every character that is not white space, over all lines
checksum() { perl -ne 's/\s//g; $x ^= ord for split //; END { print $x + 0 }' "$1"; }

# ---- the case folder ------------------------------------------------------

# Starts the case folder afresh: in/ with the lookup files, expected/files/,
# the command line and the exit status.  setup is removed too: a case that
# needs one writes it.
new_case() {  # command line, exit status
  rm -rf in expected setup && mkdir -p in expected/files
  lookup_files
  printf '%s\n' "$1" >cmd
  printf '%s\n' "$2" >expected/status
}

# The console of a normal run of data.csv: the banner on standard error and
# run_output (same arguments) on standard output.
expect_console() {
  banner >expected/stderr
  run_output "$@" >expected/stdout
}

# data.csv of five_lines and the console of its run: marks .XXXX, 5 lines,
# 4 errors, no warning in 71040.err; [number of texts of the store loaded
# with -x].
five_lines_run() {
  five_lines >in/data.csv
  expect_console .XXXX 5 4 0 71040.err "${1:-}"
}

# data.csv of the warning-level cases, the warning line and a clean one,
# and the console of its run: marks .., 2 lines, no error, the given number
# of warnings.
warning_and_clean_run() {
  { line "${warning[@]}"; line 71040 1234 0012340000002 C2 2 XXX XXXXXXX; } >in/data.csv
  expect_console .. 2 0 "$1" 71040.err
}

# A quiet control file update (-c) of one clean line whose institution
# identifier is the one given: data.csv, command line, status 1, console.
# The case adds the control file steps to expected/stdout.
control_case() {
  new_case '71040 data.csv -c -q -n -i1 -i6' 1
  line 71040 "$1" 0012340000001 C1 1 XXX XXXXXXX >in/data.csv
  expect_console '' 1 0 0 71040.err
}

# The outcome of a control file update whose institution identifier is not
# usable in a file name: the notice on standard output, no control file and
# no other file left.
ctl_not_written() {
  not_usable "$1" >>expected/stdout
  printf '%s_040.ctl\n' "$1" >expected/absent
  rmdir expected/files
}

# A database-mode case of one clean line whose error text store 71040.bin
# (written by the case's setup) is damaged: "Can't read: 71040.bin", the
# filler line of internal error 4 at line 0, status 4, and a status file
# that holds only the Flags key.
store_unreadable() {
  new_case '71040 data.csv -f7 -oout.txt' 4
  line "${clean[@]}" >in/data.csv
  rule_texts >in/71040rl.csv
  {
    printf "Can't read: %s\n" 71040.bin
    filler 0 4
  } >expected/stderr
  section Flags InternalError=IERR_FINPUT | crlf >expected/files/00000007.INF
}

# ---- input files ----------------------------------------------------------

# A contract line: RECID, INSTID, STAFFID, CONTID, TERMS, SPOINT, SALREF;
# CAMPID is "A", every other field empty (32 fields, 31 commas).
line() { printf '%s,%s,A,%s,%s,%s,,,,,,,,,,%s,%s,,,,,,,,,,,,,,,\n' "$@"; }

# The fields of two first lines (for line and db_fields): a clean one, and
# one whose SALREF 0000999 breaks the warning rule 29100 (severity 9).
clean=(71040 1234 0012340000001 C1 1 XXX XXXXXXX)
warning=(71040 1234 0012340000001 C1 1 XXX 0000999)

lookup_files() {
  printf 'RECID,71040,Contract\nRECID,71140,Other\nTERMS,1,Permanent\nTERMS,2,Fixed\nTERMS,3,Hourly\n' >in/71040va.csv
  : >in/postcode.csv
  : >in/subjcode.csv
}

five_lines() {
  line "${clean[@]}"
  line 71999 1234 0012340000002 C2 2 XXX XXXXXXX   # 29016
  line 71040 1234 0012340000003 C3 3 XXX XXXXXXX   # 29018
  line 71140 1234 0012340000004 C4 1 XXX XXXXXXX   # 29028
  line 71040 1234 0012340000005 C5 99 XXX XXXXXXX  # 29027, data wider than TERMS
}

# A rule texts file 71040rl.csv with its heading line and the given lines.
rule_texts() { printf 'Rule,Field,Abbrev,Severity,Message\n'; [ $# = 0 ] || printf '%s\n' "$@"; }

# The texts of rules 29016 and 29018 in the error text store that
# two_text_store_setup writes; 29018's fills its 32-character slot.
text_29016='Record type code is not listed'
text_29018='TERMS 3 needs record type 71140.'

# The setup script that writes that error text store 71040.bin.
two_text_store_setup() {
  cat <<EOF
# Error text store 71040.bin: the count, the rule numbers, then one 32-byte
# slot per text (integers big-endian).  29018's text fills its slot.
perl -e 'print pack("N", 2), pack("NN", 29016, 29018),
               pack("a32", "$text_29016"),
               pack("a32", "$text_29018")' >71040.bin
EOF
}

# ---- standard error and standard output -----------------------------------

banner() {
  printf 'VARN Record Validation Program\n'
  printf '%s.\n' 71040
  printf 'Validation Rules Version %s\n' "$rules_version"
  printf 'Date written: %s\n' "$date_written"
}

processing() { printf 'Processing data file %s.\n' "${1:-data.csv}"; }

store_loading() {  # the error text store's messages: number of texts
  printf 'Loading %u Error Strings...' "$1"
  printf 'Done reading %lu strings.\n\n' "$1"
}

loading() {  # the list loader's messages for the lookup files above
  printf 'Loading POSTCODEs\n'
  printf 'Finished Reading %lu POSTCODEs.\nPOSTCODEs need %lu bytes of memory. %lu Reallocations were made\n\n' 0 0 0
  printf 'Loading SUBJCODEs\n'
  printf 'Finished Reading %lu SUBJCODEs.\nSUBJCODEs need %lu bytes of memory. %lu Reallocations were made\n\n' 0 0 0
  printf 'Loading Valid Entries\n'
  # 71040, 71140, 1, 2, 3: (5+4) + (5+4) + 3 * (1+4) = 33 bytes
  printf 'Finished Reading %lu Valid Entries.\nValid Entries need %lu bytes of memory. %lu Reallocations were made\n\n' 5 33 0
}

progress() { printf '\n%08lu: ' 0; printf '%s' "$1"; }  # the marks of lines 1 on

totals() {  # lines, errors, warnings, error file name, [data file] (a run of 0 seconds)
  printf '\n\nComplete. %lu lines from %s were processed \n' "$1" "${5:-data.csv}"
  printf '%lu seconds elapsed. %lu records/second.\n' 0 "$1"
  printf '%lu Errors in %s\n' "$2" "$4"
  printf '%lu Warnings in %s\n' "$3" "$4"
}

# Standard output of a run of data.csv: progress marks ('' for a quiet run,
# which has no progress line), lines, errors, warnings, error file name,
# [number of texts of the error text store loaded with -x].
run_output() {
  processing
  [ -z "${6:-}" ] || store_loading "$6"
  loading
  [ -z "$1" ] || progress "$1"
  totals "$2" "$3" "$4" "$5"
}

# The filler line of an internal error: line number, error number.
filler() { printf '%08lu #############    ### ######## %u      ####   #\n' "$1" "$2"; }

# ---- error file ------------------------------------------------------------

head_std() { printf '\n\n%-8s %-16s %-3s %-8s %-6s %-4s  %s\n' Record ID Fld Abbrev Error Sev. Data; }
head_x() { printf '\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s  %s\n' Record ID Fld Abbrev Error Sev. 'Error Text' Data; }
head_h() { printf '\n\n%-8s %-16s %-3s %-8s %-6s %-4s %100s\n' Record ID Fld Abbrev Error Sev. Data; }

# Layout L1 (and L2, the data right-aligned in 100): record, ID, field,
# abbreviation, rule, severity, error text, data.
l1() { printf '%08lu %-16s %03u %-8s %06u %04u %s <%s>        %s        %s\n' "$@" '    ' '    '; }
l2() { printf '%08lu %-16s %03u %-8s %06u %04u %s <%100s>        %s        %s\n' "$@" '    ' '    '; }

# The error lines of five_lines in a layout (l1 ...), with the error texts
# of the four broken rules (none given: empty).
five_errors() {
  "$1" 2 0012340000002 1 RECID 29016 99 "${2:-}" 71999
  "$1" 3 0012340000003 1 RECID 29018 99 "${3:-}" 71040
  "$1" 4 0012340000004 6 TERMS 29028 99 "${4:-}" 1
  "$1" 5 0012340000005 6 TERMS 29027 99 "${5:-}" 99
}

# The error text of a rule the store does not hold: "No error for ", the
# rule number in eight hexadecimal digits, eleven blanks.
not_found() { printf 'No error for %08lx           ' "$1"; }

# five_errors with the texts of the two-text store (-x).
five_errors_x() {
  five_errors "$1" "$text_29016" "$text_29018" "$(not_found 29028)" "$(not_found 29027)"
}

# The warning line's broken rule in layout L1, without error text.
warning_l1() { l1 1 0012340000001 17 SALREF 29100 9 '' 0000999; }

# ---- database mode ---------------------------------------------------------

# The report line on standard error: batch, record, ID, field, abbreviation,
# rule, severity, data.
db_line() { printf '%011lu%011lu%-16s%03u%-8s%06u%04u%-40s\n' "$@"; }
warning_db_line() { db_line "$1" 1 0012340000001 17 SALREF 29100 9 0000999; }  # batch

# Heading of the .ERRORS and .WARNINGS files.
head_db() { printf '\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %s\n' Record ID Fld Abbrev Rule Sev. 'Error Text' Data; }
# The .ERRORS file of a run without errors (before crlf).
db_no_errors() { head_db; printf 'No errors in data'; }

# Rules summary: a field heading (number, abbreviation) and a rule row
# (rule, label, count, long message).
summary_field() { printf '\n\n%s%03u %s' 'Field : ' "$1" "$2"; printf '\n%s' $'====================\n'; }
summary_rule() { printf '\n%s%04d%s%s%u' 'Rule ' "$1" "$2" 'Count of Records = ' "$3"; printf '\n%s\n' "$4"; }

# Database output piece of every field: the text cut and padded to the
# field's width, or "$" over the width for a field that broke an error rule.
widths=(5 4 1 13 20 1 1 1 5 1 2 1 2 5 2 3 7 1 2 2 4 8 8 2 2 5 2 2 5 2 2 5)
db_fields() {  # RECID INSTID STAFFID CONTID TERMS SPOINT SALREF masks...
  local -a v=("$1" "$2" A "$3" "$4" "$5" '' '' '' '' '' '' '' '' '' "$6" "$7")
  shift 7
  local i w
  for i in "${!widths[@]}"; do
    w=${widths[$i]}
    if [[ " $* " == *" $((i + 1)) "* ]]; then
      printf "%${w}s" '' | tr ' ' '$'
    else
      printf "%-${w}.${w}s" "${v[$i]:-}"
    fi
  done
}

# A line of the database output file: batch and line number (none in batch
# 0), then db_fields (same arguments).
db_record() {  # batch, line, db_fields arguments...
  [ "$1" = 0 ] || printf '%07lu%06lu' "$1" "$2"
  shift 2
  db_fields "$@"
  echo
}

# ---- status and control files ----------------------------------------------

# A section as the settings writer leaves it: name, then KEY=VALUE lines,
# then an empty line.  Every set_key call reads the file back, which reverses
# the order of its sections and of the keys in each, and puts a new section
# or key first: the cases work out the order of their status and control
# files from that.
section() { printf '[%s]\n' "$1"; shift; [ $# = 0 ] || printf '%s\n' "$@"; printf '\n'; }

# Control file 1234_040.ctl: Institution, Data and Control sections of a
# complete file (number of records, checksum), its Contact section, and the
# complete file itself.
ctl_front() {
  section Institution VARNID=1234
  section Data RecordType=71040 Format=csv
  section Control "NumberOfRecords=$1" "Checksum=$2" AutoControl=True Transaction=Amend Submitted=2006-10-01
}
ctl_contact() { section Contact 'Name=Pat Smith' Email=pat@example.ac.uk 'Telephone=01234 567890' 'Fax=01234 567891'; }
complete_file() { ctl_front 7 99; ctl_contact; }

# The control file as twelve set_key calls create it: format, checksum.
ctl_created() {
  section Institution VARNID=1234
  section Data "Format=$1" RecordType=71040
  section Control Transaction=Create "Checksum=$2" NumberOfRecords=1 AutoControl=True
  section Contact Fax= Email= Name= Telephone=
}

updating() {  # the echo lines of the keys that are always written: format, checksum
  printf '\nUpdating Control File %s...\n' 1234_040.ctl
  printf '    Format=%s\n' "$1"
  printf '    NumberOfRecords=%s\n' 1
  printf '    Checksum=%s\n' "$2"
}
echo_key() { printf '    %s=%s\n' "$1" "${2:-}"; }
note() { printf '\nNote - the following action(s) need to be taken.\n'; }
email_or_fax() { printf '    Edit the control file to include either a Contact Email or Fax #.\n'; }

# The echo lines and notes after updating for a control file created afresh.
ctl_created_echo() {
  echo_key Transaction Create
  echo_key Name
  echo_key Email
  echo_key Telephone
  echo_key Fax
  note
  printf '    Edit the control file to include a Contact Name.\n'
  printf '    Edit the control file to include a Contact Telephone #.\n'
  email_or_fax
}

# The notice of a run whose institution identifier is not usable in a file name.
not_usable() { printf '\nControl file not updated: institution identifier "%s" is not usable in a file name.\n' "$1"; }
