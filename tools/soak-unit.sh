#!/usr/bin/env bash
# The unit's soak: runs the whole unit (tools/run-unit.sh) for a long,
# bounded time and watches every process of the run from outside, through
# /proc, once a minute.
#
#   tools/soak-unit.sh [--minutes N] [--root DIR] [--build-dir DIR] [--no-build]
#
# N defaults to 60, DIR to /tmp/unit-soak; the unit's run root is DIR/unit
# (its logs stay there), run-unit.sh's output goes to DIR/run.log. Every
# minute after start-up each process the run started is sampled: the CPU it
# used over that minute (% of one core, user and system time) and its
# resident memory (VmRSS). Every beat the heartbeat monitor receives is
# recorded with its arrival time (DIR/beats.timed). DIR/soak.txt holds the
# table, renewed every minute, and at the end the verdict:
#   memory   no program of the unit grew after the first ten minutes (the
#            first minute for runs of ten minutes or less): the mean of its
#            last three samples exceeds the mean of the three from minute 10
#            by at most 1 MiB + 2 %. Resident memory moves in steps that are
#            no leak: file-backed pages (libraries, fonts) dropped and read
#            again, malloc's arenas growing and trimming in 128 KiB steps. A
#            leak on any path taken once a second or more (a beat, a meter
#            frame, a reading) of 400 bytes or more crosses 1 MiB within 50
#            minutes. A program that was started again since minute 10 is
#            not judged (its table row says so).
#   Critical no CRITICAL record in any log of the unit, from start-up on,
#            but those tools/expected-critical.txt lists, each with the
#            reason it is right (the option card's start-up notice is a
#            CRITICAL record by design); the expected ones are counted, not
#            judged.
#   beats    no missed beat after minute 0: programs beat once a second, so
#            a key of one program has no gap over 2.5 s between beats (a
#            period skipped, beyond half a period of timer jitter); a key
#            several programs share (Cardloud1: eight) has in every whole
#            10 s at least 9 beats per program.
#   alive    run-unit.sh's own verdict: every program still ran and beat at
#            the end and stopped cleanly.
# Exit status 0 when all hold, 1 otherwise, 2 for wrong arguments. Not for
# CI: it takes the hour. Ctrl-C stops the run and writes the table so far.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
self=$(readlink -f "$0")

usage() {
  sed -n '2,36s/^# \{0,1\}//p' "$self" >&2
  exit 2
}

minutes=60
dir=/tmp/unit-soak
build=
no_build=0
while [ $# -gt 0 ]; do
  case $1 in
    --minutes) [[ ${2:-} =~ ^[1-9][0-9]{0,3}$ ]] || usage; minutes=$2; shift 2 ;;
    --root) [ -n "${2:-}" ] || usage; dir=$2; shift 2 ;;
    --build-dir) [ -n "${2:-}" ] || usage; build=$2; shift 2 ;;
    --no-build) no_build=1; shift ;;
    *) usage ;;
  esac
done
dir=$(realpath -m -- "$dir")
unit=$dir/unit
mkdir -p "$dir" || exit 1
table=$dir/soak.txt
samples=$dir/soak.samples
: >"$samples"

say() { printf 'soak: %s\n' "$*"; }

# Beat keys of the unit, and how many programs beat with each.
keys=(Rackd Loudd Touchdeck BarviewLeft BarviewRight Codecview Metaview Cardd Cardloud1)
declare -A beaters=([Cardloud1]=8)
ticks_per_second=$(getconf CLK_TCK)

# The run ends 30 s after the last sample so that it is taken while the unit
# still runs.
args=(--root "$unit" --for $((minutes * 60 + 30)))
[ -n "$build" ] && args+=(--build-dir "$build")
[ $no_build -eq 1 ] && args+=(--no-build)
bash "$top/tools/run-unit.sh" "${args[@]}" >"$dir/run.log" 2>&1 &
run=$!
trap 'kill -INT $run 2>/dev/null' INT TERM
say "run-unit.sh started (pid $run), output in $dir/run.log"

# Waits until run-unit.sh says the unit runs; false when it ended first.
while ! grep -q '^run: the unit is running' "$dir/run.log"; do
  kill -0 $run 2>/dev/null || { say "the unit did not start; the end of $dir/run.log:"; tail -n 20 "$dir/run.log"; exit 1; }
  sleep 1
done

# One line per process of the run whose output goes to a log of the unit
# (the programs, the stand-ins, the X servers): P minute time name pid ticks rss_kB.
# The run starts them as its own children; the name is the log's, with its board.
sample_processes() { # minute time
  local minute=$1 time=$2 pid log name stat rss
  for pid in $(pgrep -P $run); do
    log=$(readlink "/proc/$pid/fd/1" 2>/dev/null) || continue
    [[ $log == "$unit"/*/logs/*.log ]] || continue
    name=${log#"$unit"/}
    name=${name%%/*}/$(basename "$log" .log)
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    # Fields after the command name, which may hold spaces: utime and stime
    # are the 12th and 13th.
    set -- ${stat##*) }
    echo "P $minute $time $name $pid $((${12} + ${13})) ${rss:-0}"
  done
}

# The heartbeat monitor's record with each line's arrival time. tail
# follows the log for ever: it is ended by its id once the run ended.
tail -n 0 -F "$unit/main/logs/fake-hbmon.log" 2>/dev/null \
  > >(while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >"$dir/beats.timed") &
recorder=$!

# Per log of the unit with CRITICAL records: "log unexpected expected
# first", judged against tools/expected-critical.txt (the same judgement
# run-unit.sh makes). The log sink's log is left out: its records are the
# programs' own.
critical_lines() {
  local logs=() log
  for log in "$unit"/main/logs/*.log "$unit"/card/logs/*.log; do
    [[ $log == */fake-logsink.log ]] || logs+=("$log")
  done
  awk -v expected="$top/tools/expected-critical.txt" -v root="$unit" -f "$top/tools/critical-records.awk" "${logs[@]}"
}

# Rewrites DIR/soak.txt from the samples (a temporary file renamed over it).
# With "final", adds the verdict from the logs and run-unit.sh's status.
write_table() { # final|running [run status]
  local critical
  critical=$(critical_lines)
  awk -v final="$1" -v status="${2:-}" -v tck="$ticks_per_second" -v minutes="$minutes" \
    -v beaters="$(for k in "${!beaters[@]}"; do printf '%s=%s ' "$k" "${beaters[$k]}"; done)" \
    -v critical="$critical" -v runlog="$dir/run.log" -v start="$start" -v keys="${keys[*]}" \
    -v goals="$top/tools/unit-goals.txt" -f "$top/tools/soak-table.awk" "$samples" "$dir/beats.timed" >"$table.tmp" &&
    mv -f "$table.tmp" "$table"
}

start=$EPOCHREALTIME
start=${start%.*}
stopped=0
for ((m = 0; m <= minutes; m++)); do
  due=$((start + m * 60))
  while [ "$(date +%s)" -lt $due ]; do
    kill -0 $run 2>/dev/null || { stopped=1; break; }
    sleep 1
  done
  [ $stopped -eq 1 ] && break
  now=$EPOCHREALTIME
  sample_processes "$m" "$now" >>"$samples"
  write_table running
  [ $m -gt 0 ] && say "minute $m of $minutes sampled ($table)"
done
[ $stopped -eq 1 ] && say "the run ended before minute $m"
wait $run
status=$?
kill $recorder 2>/dev/null
write_table final "$status"
sed -n '/^Summary/,/^Samples/p' "$table" | sed '$d'
grep -q '^Verdict: OK' "$table"
