#!/usr/bin/env bash
# Runs the unit's software on two simulated boards: installs what is missing
# (tools/setup.sh), builds the programs without sanitizers in build/run, and
# runs them inside a private network namespace (testsupport/sandbox-run) in
# which the boards' addresses 169.254.2.2 and 169.254.2.3 are local.
#
#   tools/run-unit.sh [--for SECONDS] [--root DIR] [--build-dir DIR] [--no-build]
#
# Each board has its own run root, DIR/main and DIR/card (DIR defaults to
# /tmp/unit-run): its simulated board (UNIT_SIM=1, UNIT_SIM_BOARD), its
# message folder and the logs of its programs (logs/<program>.log), which
# stay after the run. Stand-ins play the services outside the unit and, while
# the hardware managers are not built, what feeds the loudness programs; the
# output says which program is which.
#
# Ctrl-C (SIGINT) or SIGTERM stops everything. With --for the unit runs that
# many seconds after start-up and stops; the exit status is then 0 only when
# every program was still running, both boards' loudness readings were
# arriving and everything stopped cleanly. --no-build skips set-up and build
# and takes the programs from --build-dir (a test build tree works too).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
self=$top/tools/run-unit.sh

# The unit's programs this script runs, the tools it needs, and the programs
# it does not run yet.
programs=(Bootprom Loudd Cardloud Regpoke)
helpers=(simboard fake-logsink fake-hbmon loudness-feeder)
later=(Rackd Cardd Touchdeck Barview Codecview Metaview Cardcast Audiocast)

usage() { # exit status: 0 for --help (text on standard output), else 2
  if [ "${1:-2}" = 0 ]; then
    sed -n '2,20s/^# \{0,1\}//p' "$self"
  else
    sed -n '2,20s/^# \{0,1\}//p' "$self" >&2
  fi
  exit "${1:-2}"
}

build=$top/build/run
root=/tmp/unit-run
seconds=
do_build=1
inside=0
while [ $# -gt 0 ]; do
  case $1 in
    --for) [[ ${2:-} =~ ^[1-9][0-9]{0,5}$ ]] || usage; seconds=$2; shift 2 ;;
    --root) [ -n "${2:-}" ] || usage; root=$2; shift 2 ;;
    --build-dir) [ -n "${2:-}" ] || usage; build=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --inside) inside=1; shift ;;
    -h | --help) usage 0 ;;
    *) usage ;;
  esac
done
root=$(realpath -m -- "$root")
build=$(realpath -m -- "$build")
# A socket path holds at most 107 bytes; the longest endpoint name adds 51.
if [ ${#root} -gt 50 ]; then
  echo "run: the run root $root is too long for the sockets below it (at most 50 characters)" >&2
  exit 2
fi

if [ $inside -eq 0 ]; then
  if [ $do_build -eq 1 ]; then
    bash "$top/tools/setup.sh" || { [ "$(id -u)" -ne 0 ] && echo "run: continuing with what is installed"; }
    generator=()
    [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DUNIT_SANITIZE=OFF -DUNIT_FUZZ=OFF -DUNIT_BENCH=OFF
    known=$(cmake --build "$build" --target help)
    targets=()
    for t in "${programs[@]}" "${helpers[@]}" "${later[@]}"; do
      grep -qE "^(\.\.\. )?$t(:|\$)" <<<"$known" && targets+=("$t")
    done
    cmake --build "$build" -j "${UNIT_JOBS:-$(nproc)}" --target "${targets[@]}"
  fi
  args=(--inside --build-dir "$build" --root "$root")
  [ -n "$seconds" ] && args+=(--for "$seconds")
  exec "$top/testsupport/sandbox-run" bash "$self" "${args[@]}"
fi

# ---------------------------------------------------------------------------
# Inside the sandbox. Failures are checked one by one from here on.
set +e

say() { printf 'run: %s\n' "$*"; }

# "Loudd (main board)", "Cardloud (analysis card)" for the program at an index.
who() {
  if [ "${boards[$1]}" = main ]; then echo "${names[$1]} (main board)"; else echo "${names[$1]} (analysis card)"; fi
}

find_exe() {
  find "$build" \( -type f -o -type l \) -name "$1" -perm -u+x -not -path '*/CMakeFiles/*' 2>/dev/null |
    head -n 1
}

declare -A exe
for p in "${programs[@]}" "${helpers[@]}" "${later[@]}"; do
  exe[$p]=$(find_exe "$p")
done
for h in "${helpers[@]}"; do
  if [ -z "${exe[$h]}" ]; then
    say "$h is not built in $build: run without --no-build, or build it"
    exit 1
  fi
done

# The run root: cleared only when this script made it.
if [ -e "$root" ] && [ ! -e "$root/.unit-run" ] && [ -n "$(ls -A "$root" 2>/dev/null)" ]; then
  say "$root is not empty and was not made by this script: choose another with --root"
  exit 1
fi
rm -rf "$root/main" "$root/card"
mkdir -p "$root" && touch "$root/.unit-run" || { say "cannot make the run root $root"; exit 1; }
for b in main card; do
  mkdir -p "$root/$b/logs" "$root/$b/run/shm/mq" && chmod 1777 "$root/$b/run/shm/mq" ||
    { say "cannot make the folders of $root/$b"; exit 1; }
done
export UNIT_SIM=1

# --- What runs -------------------------------------------------------------

missing=()
built_later=()
for p in Bootprom Loudd Cardloud; do [ -z "${exe[$p]}" ] && missing+=("$p"); done
for p in "${later[@]}"; do
  if [ -n "${exe[$p]}" ]; then built_later+=("$p"); else missing+=("$p"); fi
done

say "the unit on two simulated boards, in a private network namespace"
say "  main board     169.254.2.2  run root $root/main"
say "  analysis card  169.254.2.3  run root $root/card"
say "programs of the unit:"
[ -n "${exe[Bootprom]}" ] && say "  Bootprom      main board: start-up, once"
[ -n "${exe[Loudd]}" ] && say "  Loudd         main board: loudness of meter set 0"
[ -n "${exe[Cardloud]}" ] && say "  Cardloud      analysis card: loudness of meter set 1, cluster 1"
[ -n "${exe[Regpoke]}" ] &&
  say "  Regpoke       interactive register tool, not started (UNIT_ROOT=$root/main UNIT_SIM=1 ${exe[Regpoke]})"
say "stand-ins for the services outside the unit:"
say "  fake-logsink     the log sink, one per board"
say "  fake-hbmon       the heartbeat monitor (system status \"Okay\"; the card beats over TCP)"
say "stand-ins for programs not built yet:"
say "  loudness-feeder  per board, for the hardware manager (Rackd, Cardd): raw loudness blocks of a"
say "                   programme around -23 LUFS; for the application server: probe data on, the"
say "                   card's preset and START"
say "  loudness-watch   per board, for the front panel's loudness page: prints the readings"
[ ${#missing[@]} -gt 0 ] && say "not built yet: ${missing[*]}"
[ ${#built_later[@]} -gt 0 ] && say "built, not started by this script yet: ${built_later[*]}"

# --- Starting and stopping -------------------------------------------------

pids=()
names=()
boards=()
ended=()    # exit status once a program has ended, else empty
interrupted=0
stopped=0
tail_pid=

# A program started here dies with this script even when the script itself
# is killed, so no part of the unit outlives it.
guard=()
command -v setpriv >/dev/null && guard=(setpriv --pdeathsig TERM)

start() { # board name command...
  local board=$1 name=$2
  shift 2
  env UNIT_ROOT="$root/$board" UNIT_SIM_BOARD="$board" "${guard[@]}" "$@" \
    </dev/null >"$root/$board/logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
  boards+=("$board")
  ended+=("")
}

# Waits until a program's log holds the text; false when it ended or the
# deadline passed.
wait_for_log() { # index text seconds
  local i=$1 text=$2 deadline=$((SECONDS + $3))
  local log="$root/${boards[$1]}/logs/${names[$1]}.log"
  while [ $SECONDS -lt $deadline ] && [ $interrupted -eq 0 ]; do
    grep -qF -- "$text" "$log" 2>/dev/null && return 0
    kill -0 "${pids[i]}" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Reaps a program that has ended and says so, once.
check_ended() { # index
  local i=$1 status
  [ -n "${ended[i]}" ] && return 1
  kill -0 "${pids[i]}" 2>/dev/null && return 1
  wait "${pids[i]}"
  status=$?
  ended[i]=$status
  say "$(who "$i") ended with status $status; the end of its log:"
  tail -n 5 "$root/${boards[i]}/logs/${names[i]}.log" | sed 's/^/run:   | /'
  return 0
}

# SIGTERM to every program, newest first; a program still there after 5 s is
# killed. Statuses land in `ended`.
stop_all() {
  [ $stopped -eq 1 ] && return
  stopped=1
  [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null && wait "$tail_pid" 2>/dev/null
  [ ${#pids[@]} -eq 0 ] && return
  say "stopping"
  local i deadline
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    [ -z "${ended[i]}" ] && kill -TERM "${pids[i]}" 2>/dev/null
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    [ -n "${ended[i]}" ] && continue
    deadline=$((SECONDS + 5))
    while kill -0 "${pids[i]}" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    if kill -0 "${pids[i]}" 2>/dev/null; then
      say "$(who "$i") did not stop within 5 s: killed"
      kill -KILL "${pids[i]}" 2>/dev/null
    fi
    wait "${pids[i]}"
    ended[i]=$?
  done
}

on_signal() { # the exit status a shell gives for the signal
  interrupted=$1
}
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap stop_all EXIT

# --- Start-up --------------------------------------------------------------

for b in main card; do
  image=$(UNIT_ROOT="$root/$b" "${exe[simboard]}" --board "$b" create 2>&1) || {
    say "simboard could not create the $b board: $image"
    exit 1
  }
  if [ "$b" = main ]; then say "simulated main board: $image"; else say "simulated analysis card: $image"; fi
done

start main fake-logsink "${exe[fake-logsink]}"
start card fake-logsink "${exe[fake-logsink]}"
start main fake-hbmon "${exe[fake-hbmon]}" --status Okay --tcp 169.254.2.2
for i in 0 1 2; do
  if ! wait_for_log "$i" listening 10; then
    [ $interrupted -ne 0 ] && exit $interrupted
    say "$(who "$i") did not start; its log:"
    sed 's/^/run:   | /' "$root/${boards[i]}/logs/${names[i]}.log"
    exit 1
  fi
done
say "log sinks and heartbeat monitor are listening"

if [ -n "${exe[Bootprom]}" ]; then
  say "Bootprom: reading the board identity, preparing the main board (about 10 s: two 5 s holds by design)"
  start main Bootprom "${exe[Bootprom]}"
  bootprom=$((${#pids[@]} - 1))
  while [ -z "${ended[bootprom]}" ] && [ $interrupted -eq 0 ]; do
    wait "${pids[bootprom]}"
    status=$?
    kill -0 "${pids[bootprom]}" 2>/dev/null || ended[bootprom]=$status
  done
  [ $interrupted -ne 0 ] && exit $interrupted
  say "Bootprom ended with status ${ended[bootprom]}"
  info=$root/main/run/shm/data/PromHwInfo.json
  if [ -f "$info" ]; then
    say "hardware-information file $info:"
    cat "$info"
    echo
  else
    say "Bootprom wrote no hardware-information file (see $root/main/logs/Bootprom.log)"
  fi
  say "external commands Bootprom ran on the simulated board:"
  UNIT_ROOT="$root/main" "${exe[simboard]}" --board main commands | sed 's/^/run:   /'
fi

first_daemon=${#pids[@]}
# The loudness programs as the unit runs them; the boards' addresses sit on
# lo in the sandbox.
[ -n "${exe[Loudd]}" ] && start main Loudd "${exe[Loudd]}" -m 0 -s 0 -i lo
[ -n "${exe[Cardloud]}" ] && start card Cardloud "${exe[Cardloud]}" -m 1 -c 1 -s 1 -i lo
start main loudness-feeder "${exe[loudness-feeder]}" --board main
start card loudness-feeder "${exe[loudness-feeder]}" --board card
start main loudness-watch "${exe[loudness-feeder]}" --board main --watch
watch_main=$((${#pids[@]} - 1))
start card loudness-watch "${exe[loudness-feeder]}" --board card --watch
watch_card=$((${#pids[@]} - 1))
for ((i = first_daemon; i < ${#pids[@]}; i++)); do
  say "started $(who "$i"), pid ${pids[i]}, log $root/${boards[i]}/logs/${names[i]}.log"
done

# The readings and the feeders' news on this terminal; the watches' closing
# summaries are shown once, after the stop.
tail -q -n +1 -F --pid=$$ "$root/main/logs/loudness-watch.log" "$root/card/logs/loudness-watch.log" \
  "$root/main/logs/loudness-feeder.log" "$root/card/logs/loudness-feeder.log" 2>/dev/null \
  > >(grep --line-buffered -v -E '^\[(main|card)\] [^:]+: [0-9]+ readings, ') &
tail_pid=$!

if [ -n "$seconds" ]; then
  say "the unit is running for $seconds s; Ctrl-C stops it sooner"
else
  say "the unit is running; Ctrl-C stops it"
fi

# --- Running ---------------------------------------------------------------

hb_log=$root/main/logs/fake-hbmon.log
started_at=$SECONDS
while [ $interrupted -eq 0 ]; do
  ran=$((SECONDS - started_at))
  [ -n "$seconds" ] && [ $ran -ge "$seconds" ] && break
  sleep 1 &
  wait $!
  for ((i = 0; i < ${#pids[@]}; i++)); do
    [ "$i" = "${bootprom:-}" ] || check_ended "$i"
  done
  if [ $ran -gt 0 ] && [ $((ran % 10)) -eq 0 ]; then
    say "$ran s: heartbeats Loudd $(grep -c '^beat Loudd ' "$hb_log"), Cardloud1 $(grep -c '^beat Cardloud1 ' "$hb_log")"
  fi
done

# --- Stop and verdict ------------------------------------------------------

failed=()
early=()
for ((i = 0; i < ${#pids[@]}; i++)); do
  early+=("")
  [ "$i" = "${bootprom:-}" ] && continue
  check_ended "$i"
  [ -n "${ended[i]}" ] && early[i]=1 && failed+=("$(who "$i") ended with status ${ended[i]} while the unit ran")
done
stop_all
say "$(tail -n 1 "$root/main/logs/loudness-watch.log")"
say "$(tail -n 1 "$root/card/logs/loudness-watch.log")"
[ "${ended[watch_main]}" = 0 ] || failed+=("no current readings from Loudd")
[ "${ended[watch_card]}" = 0 ] || failed+=("no current readings from Cardloud")
for ((i = 0; i < ${#pids[@]}; i++)); do
  [ "$i" = "$watch_main" ] || [ "$i" = "$watch_card" ] || [ -n "${early[i]}" ] && continue
  [ "${ended[i]}" = 0 ] || failed+=("$(who "$i") ended with status ${ended[i]}")
done
say "logs: $root/main/logs, $root/card/logs"

if [ $interrupted -ne 0 ] && [ -n "$seconds" ]; then
  say "interrupted before the $seconds s were up"
  exit $interrupted
fi
if [ ${#failed[@]} -gt 0 ]; then
  for f in "${failed[@]}"; do say "FAILED: $f"; done
  exit 1
fi
if [ -n "$seconds" ]; then
  say "OK: every program ran for $seconds s, both boards measured, everything stopped cleanly"
else
  say "stopped cleanly"
fi
exit 0
