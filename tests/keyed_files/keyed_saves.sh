#!/usr/bin/env bash
# Saves of the keyed files (the status file and the control file) where a
# test needs a real kill, a second process or a small filesystem:
#   keyed_saves.sh PART BUILD_DIR
# PART is one of
#   kills             runs killed (SIGKILL) at random moments: each keyed file
#                     is its old or its new content, never empty or cut, and
#                     no temporary file is left once the next run has ended;
#   side_by_side      a temporary file that a live run holds is left alone by
#                     a run in the same folder, a dead run's is removed; runs
#                     that write other files run side by side in one folder;
#   small_filesystem  a folder out of inodes, a full filesystem (a small
#                     tmpfs: only for the system's manager, where mounts are
#                     allowed);
#   read_only         a read-only control file in a folder that forbids the
#                     rename (the system's manager gets a read-only tmpfs).
# A part that cannot run here says why and exits 77 (skipped).
set -u
part=$1
build_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d)
mounted=()
cleanup() {
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail=0
complain() { echo "--- $*"; fail=1; }
skip() { echo "skipped: $*"; exit 77; }

# The inputs of a run of 71040 that validates RECID and TERMS only: the
# lookup lists, a valid-entries file of two RECID and three TERMS entries,
# and a clean data line of institution 0001 (control file 0001_040.ctl).
# The database mode's error text store and rule text file hold nothing.
put_inputs() {  # folder
  printf 'RECID,71040,Contract\nRECID,71140,Other\nTERMS,1,Permanent\nTERMS,2,Fixed\nTERMS,3,Hourly\n' >"$1/71040va.csv"
  : >"$1/postcode.csv"
  : >"$1/subjcode.csv"
  printf '71040,0001,1,0000000000011,C1,1,,,,,,,,,,,,,,,,,,,,,,,,,,\n' >"$1/data.csv"
  printf '\0\0\0\0' >"$1/71040.bin"
  printf 'Rule,Field,Severity,Short,Message\n' >"$1/71040rl.csv"
}
run71040() {  # folder, then the words after the program name
  local folder=$1
  shift
  (cd "$folder" && PATH="$build_dir:$PATH" exec 71040 "$@" </dev/null >"$scratch/out" 2>"$scratch/err")
}
# The temporary files of keyed saves in a folder.
temporaries() { (cd "$1" && find . -maxdepth 1 -name '*.keyed-*' | sort); }
# The files of the first folder that the second lacks.
extra_files() { comm -23 <(ls -A "$1" | sort) <(ls -A "$2" | sort) | tr '\n' ' '; }
# A run that crosses a second boundary reports 1 second elapsed.
normalize() { sed -E 's/^(SecondsElapsed|SecondsPerRecord)=[0-9]+/\1=N/' "$1"; }
same() { cmp -s <(normalize "$1") <(normalize "$2"); }
# "Can't write: NAME" and internal error 5 end standard error.
expect_cannot_write() {  # label name status
  local want
  want=$(printf "Can't write: %s\n71040- Internal Error: #5" "$2")
  [ "$3" = 255 ] || complain "$1: exit status $3, expected 255"
  [ "$(tail -n 2 "$scratch/err")" = "$want" ] || { complain "$1: standard error does not end with the failed write"; cat -A "$scratch/err" | tail -3; }
}

# The opening keys of a normal run, as the status file holds them before the
# first line is read: each key set reverses the order of the keys read.
opening_status=$'[Main]\r\nDateWritten=2006-09-29 15:53:16\r\nVersion=2.27\r\nRulesVersion=1.3\r\n\r\n'
old_status=$'[Main]\r\nNumberOfErrors=7\r\n\r\n'
old_control=$'[Control]\r\nTransaction=Amend\r\nChecksum=12\r\n\r\n[Contact]\r\nName=A\r\nEmail=b@c\r\nTelephone=1\r\nFax=2\r\n\r\n'

printf '%s' "$old_status" >"$scratch/old.INF"
printf '%s' "$old_control" >"$scratch/old.ctl"

part_kills() {
  local runs=${KILL_RUNS:-300}
  local words=(data.csv -c -n -i1 -i6)
  # The new contents: those of a run that is not killed.
  local ref=$scratch/ref
  mkdir -p "$ref" && put_inputs "$ref"
  cp "$scratch/old.INF" "$ref/71040.INF"
  cp "$scratch/old.ctl" "$ref/0001_040.ctl"
  local start end
  start=$(date +%s%N)
  run71040 "$ref" "${words[@]}"
  local status=$?
  end=$(date +%s%N)
  [ "$status" = 1 ] || { complain "the run that is not killed: exit status $status"; return; }
  printf '%s' "$opening_status" >"$scratch/opening.INF"
  # Kill moments spread over a little more than one run's time (in
  # microseconds, below a second).
  local span=$(((end - start) / 1000 * 3 / 2 + 1))
  [ $span -lt 999999 ] || span=999999
  mkfifo "$scratch/never"
  exec 3<>"$scratch/never"
  local i work pid delay killed=0 left=0 ok
  for ((i = 1; i <= runs; i++)); do
    work=$scratch/work
    rm -rf "$work" && mkdir -p "$work" && put_inputs "$work"
    cp "$scratch/old.INF" "$work/71040.INF"
    cp "$scratch/old.ctl" "$work/0001_040.ctl"
    printf -v delay '0.%06d' $(((RANDOM * 32768 + RANDOM) % span))
    (cd "$work" && PATH="$build_dir:$PATH" exec 71040 "${words[@]}" </dev/null >/dev/null 2>&1 3<&-) &
    pid=$!
    read -r -t "$delay" -u 3
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ $? = 137 ] && killed=$((killed + 1))
    # The status file: deleted at start, then the opening keys, then the
    # closing ones.
    ok=0
    if [ ! -e "$work/71040.INF" ]; then ok=1; fi
    for state in "$scratch/old.INF" "$scratch/opening.INF" "$ref/71040.INF"; do
      [ -f "$work/71040.INF" ] && same "$state" "$work/71040.INF" && ok=1
    done
    [ $ok = 1 ] || { complain "run $i (killed after ${delay}s): 71040.INF is neither old nor new"; cat -A "$work/71040.INF" | head -5; }
    if ! cmp -s "$work/0001_040.ctl" "$scratch/old.ctl" && ! cmp -s "$work/0001_040.ctl" "$ref/0001_040.ctl"; then
      complain "run $i (killed after ${delay}s): 0001_040.ctl is neither old nor new"
      cat -A "$work/0001_040.ctl" | head -5
    fi
    [ -n "$(extra_files "$work" "$ref")" ] && left=$((left + 1))
    # The next run in the folder removes what the killed run left: it
    # leaves the files of a run that is not killed, and no other.
    run71040 "$work" "${words[@]}"
    status=$?
    [ "$status" = 1 ] || complain "run $i: the next run's exit status $status"
    [ -z "$(extra_files "$work" "$ref")" ] || complain "run $i: files left after the next run: $(extra_files "$work" "$ref")"
  done
  exec 3<&-
  echo "$runs runs: $killed killed before their end, $left of them left a temporary file"
  [ $killed -gt 0 ] || complain "no kill landed before a run's end"
}

part_side_by_side() {
  local work=$scratch/work
  mkdir -p "$work" && put_inputs "$work"
  # A dead run's temporary and a live run's (this shell holds its lock).
  printf 'x' >"$work/71040.INF.keyed-1-dEaDdd"
  printf 'x' >"$work/0001_040.ctl.keyed-2-LiVeee"
  exec 4<"$work/0001_040.ctl.keyed-2-LiVeee"
  flock -x 4 || { complain "flock failed"; return; }
  (cd "$work" && PATH="$build_dir:$PATH" exec 71040 data.csv -c -n -i1 -i6 </dev/null >/dev/null 2>"$scratch/err" 4<&-)
  local status=$?
  [ "$status" = 1 ] || { complain "exit status $status"; cat "$scratch/err"; }
  [ ! -e "$work/71040.INF.keyed-1-dEaDdd" ] || complain "the dead run's temporary file is still there"
  [ -e "$work/0001_040.ctl.keyed-2-LiVeee" ] || complain "the live run's temporary file was removed"
  exec 4<&-
  # Once its holder has let go, it is a dead run's.
  run71040 "$work" data.csv -n -i1 -i6
  [ -z "$(temporaries "$work")" ] || complain "temporary files left: $(temporaries "$work")"

  # Runs that write other files, side by side in one folder: a normal run
  # with its control file, and database-mode runs of two batches.  None of
  # them takes another's temporary file from under it.
  local pairs=${SIDE_BY_SIDE_RUNS:-60} i a b c
  for ((i = 1; i <= pairs; i++)); do
    (cd "$work" && PATH="$build_dir:$PATH" exec 71040 data.csv -c -n -i1 -i6 </dev/null >/dev/null 2>"$scratch/err_a") &
    a=$!
    (cd "$work" && PATH="$build_dir:$PATH" exec 71040 data.csv -f1 -oout1.txt -n -i1 -i6 </dev/null >/dev/null 2>"$scratch/err_b") &
    b=$!
    (cd "$work" && PATH="$build_dir:$PATH" exec 71040 data.csv -f2 -oout2.txt -n -i1 -i6 </dev/null >/dev/null 2>"$scratch/err_c") &
    c=$!
    wait $a || [ $? = 1 ] || { complain "round $i: the normal run failed"; cat "$scratch/err_a"; }
    wait $b || [ $? = 1 ] || { complain "round $i: batch 1 failed"; cat "$scratch/err_b"; }
    wait $c || [ $? = 1 ] || { complain "round $i: batch 2 failed"; cat "$scratch/err_c"; }
    for f in 71040.INF 00000001.INF 00000002.INF; do
      grep -q '^nArgs=' "$work/$f" || complain "round $i: $f lacks its closing keys"
    done
    [ -z "$(temporaries "$work")" ] || complain "round $i: temporary files left: $(temporaries "$work")"
    [ $fail = 0 ] || break
  done
}

# A tmpfs of the given options at a new folder; its path in $small.
mount_small() {
  [ "$(id -u)" = 0 ] || skip "mounting a small filesystem needs the system's manager"
  small=$scratch/small${#mounted[@]}
  mkdir -p "$small"
  mount -t tmpfs -o "$1" tmpfs "$small" 2>"$scratch/mount_err" || skip "no tmpfs mount here: $(cat "$scratch/mount_err")"
  mounted+=("$small")
}
# Uses up the inodes of the filesystem at the folder.
fill_inodes() {
  local n=0
  while : 2>/dev/null >"$1/filler$n"; do n=$((n + 1)); [ $n -lt 100000 ] || break; done
}

part_small_filesystem() {
  local status
  # The status file in a folder out of inodes: it did not exist, and its
  # first save cannot make the temporary file.  The error file exists.
  mount_small size=1m,nr_inodes=32
  local work=$small/run
  mkdir -p "$work" && put_inputs "$work" && : >"$work/71040.err"
  fill_inodes "$work"
  run71040 "$work" data.csv -n -i1 -i6
  status=$?
  expect_cannot_write "status file, no inodes" 71040.INF "$status"
  [ ! -e "$work/71040.INF" ] || complain "status file, no inodes: 71040.INF was made"
  [ -z "$(temporaries "$work")" ] || complain "status file, no inodes: temporary files left"

  # The control file a link into a folder out of inodes, where it is
  # still missing.
  mount_small size=1m,nr_inodes=8
  work=$scratch/run_ctl
  mkdir -p "$work" "$small/ctl" && put_inputs "$work"
  ln -s "$small/ctl/0001_040.ctl" "$work/0001_040.ctl"
  fill_inodes "$small/ctl"
  run71040 "$work" data.csv -c -n -i1 -i6
  status=$?
  expect_cannot_write "control file, no inodes" 0001_040.ctl "$status"
  [ ! -e "$small/ctl/0001_040.ctl" ] || complain "control file, no inodes: 0001_040.ctl was made"
  [ -z "$(temporaries "$small/ctl")" ] || complain "control file, no inodes: temporary files left"
  grep -q '^nArgs=' "$work/71040.INF" || complain "control file, no inodes: the status file lacks its closing keys"

  # The control file on a full filesystem: its new content cannot be
  # written, and it keeps its old content.
  mount_small size=64k,nr_inodes=64
  work=$scratch/run_full
  mkdir -p "$work" && put_inputs "$work"
  cp "$scratch/old.ctl" "$small/0001_040.ctl"
  ln -s "$small/0001_040.ctl" "$work/0001_040.ctl"
  dd if=/dev/zero of="$small/filler" bs=4k 2>/dev/null
  run71040 "$work" data.csv -c -n -i1 -i6
  status=$?
  expect_cannot_write "control file, full" 0001_040.ctl "$status"
  cmp -s "$small/0001_040.ctl" "$scratch/old.ctl" || complain "control file, full: its content changed"
  [ -z "$(temporaries "$small")" ] || complain "control file, full: temporary files left"
}

part_read_only() {
  local work=$scratch/run folder status
  mkdir -p "$work" && put_inputs "$work"
  if [ "$(id -u)" = 0 ]; then
    # The system's manager writes any file of a writable filesystem.
    mount_small size=64k
    folder=$small
    cp "$scratch/old.ctl" "$folder/0001_040.ctl"
    mount -o remount,ro "$folder" 2>"$scratch/mount_err" || skip "no read-only remount here: $(cat "$scratch/mount_err")"
  else
    folder=$scratch/ro
    mkdir -p "$folder"
    cp "$scratch/old.ctl" "$folder/0001_040.ctl"
    chmod 0444 "$folder/0001_040.ctl"
    chmod 0555 "$folder"
  fi
  ln -s "$folder/0001_040.ctl" "$work/0001_040.ctl"
  run71040 "$work" data.csv -c -n -i1 -i6
  status=$?
  expect_cannot_write "read-only control file" 0001_040.ctl "$status"
  cmp -s "$folder/0001_040.ctl" "$scratch/old.ctl" || complain "read-only control file: its content changed"
  [ "$(id -u)" = 0 ] || chmod 0755 "$folder"
}

case $part in
  kills) part_kills ;;
  side_by_side) part_side_by_side ;;
  small_filesystem) part_small_filesystem ;;
  read_only) part_read_only ;;
  *) echo "unknown part: $part"; exit 2 ;;
esac
exit $fail
