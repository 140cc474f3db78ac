#!/usr/bin/env bash
# Runs the unit's software on two simulated boards: installs what is missing
# (tools/setup.sh), builds the programs without sanitizers in build/run, and
# runs every program of the unit inside a private network namespace
# (testsupport/sandbox-run --veth) whose two interfaces carry the boards'
# names and addresses: eth0 169.254.2.2 (main board), eth1 169.254.2.3
# (analysis card).
#
#   tools/run-unit.sh [--for SECONDS] [--faults | --faults-of NAMES] [--stop-test] [--stats N] [--root DIR]
#                     [--build-dir DIR] [--no-build]
#
# Each board has its own run root, DIR/main and DIR/card (DIR defaults to
# /tmp/unit-run): its simulated board, its message folder and the logs of
# its programs (logs/<program>.log), which stay after the run. The front
# panels' images are drawn into the main board's image folder
# (DIR/main/home/tamsk/mainboard/app/bin/Images, fpimagegen) before the
# panels start, in the folder above it as on the unit. DIR/screens
# holds a picture of every display, renewed every 5 s, DIR/media what the
# media server received (streams.txt). Commands for the application server
# go to the pipe DIR/control (echo "volume 40" > DIR/control), those for the
# GPI command handler, the notification service and the software installer
# to DIR/services (echo "notify warning Fan slow" > DIR/services).
#
# Ctrl-C (SIGINT) or SIGTERM stops everything. With --for the unit runs that
# many seconds after start-up and stops; the exit status is then 0 only when
# every program was still running and beating, valid loudness readings
# (Loudd, Cardloud cluster 1), moving meter levels (Rackd's and Cardd's meter
# data), the streams, the Dolby decoder's status (to Codecview through
# Metaview) and the displays' pictures were arriving, no CRITICAL record
# but those tools/expected-critical.txt lists was logged, no program reached
# its memory ceiling, and everything stopped cleanly. --faults adds the fault test: 20 s after start-up each back-end
# program in turn is killed (SIGKILL) and started again, as the supervisor
# would; it must beat again, the others must keep running, and once its beat
# returned the application server sends its preset and settings again, after
# which it must publish the state it had before the kill; --faults-of NAMES
# (of Rackd,Loudd,Cardd,Cardloud-1) kills only those. --stop-test ends
# the run by stopping each program of the unit alone (SIGTERM), newest
# first, while one busy loop per core the script may use loads the cores:
# each must end with its own status 0 within 5 s (else it is killed and the
# run fails); its time from the SIGTERM to its end and the CPU it used in
# that time are printed ("run: stop test: ..."). --stats N writes
# every program's CPU (% of one core) and resident memory every N s to
# DIR/stats.txt, and at the end each one's steady figures (after the first
# 20 s) beside the unit's goals, which are judged: a program past its goal
# fails the run (a measurement of this machine: run it on a Release build). --no-build skips set-up and build and takes
# the programs from --build-dir (a test build tree works too).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
self=$(readlink -f "$0")

# The unit's programs, and the stand-ins and tools this script runs.
programs=(Bootprom Rackd Loudd Touchdeck Barview Codecview Metaview Audiocast Cardd Cardloud Cardcast Regpoke)
helpers=(simboard fake-logsink fake-hbmon unit-appserver unit-services unit-mediaserver unit-programme
  unit-dolbydecoder loudness-feeder unit-statewatch unit-meterwatch fpimagegen)

usage() { # exit status: 0 for --help (text on standard output), else 2
  # The comment at the top of this file.
  local text
  text=$(awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$self")
  if [ "${1:-2}" = 0 ]; then
    echo "$text"
  else
    echo "$text" >&2
  fi
  exit "${1:-2}"
}

build=$top/build/run
root=/tmp/unit-run
seconds=
do_build=1
inside=0
faults=0
fault_names=
stop_test=0
stats=
while [ $# -gt 0 ]; do
  case $1 in
    --for) [[ ${2:-} =~ ^[1-9][0-9]{0,5}$ ]] || usage; seconds=$2; shift 2 ;;
    --root) [ -n "${2:-}" ] || usage; root=$2; shift 2 ;;
    --build-dir) [ -n "${2:-}" ] || usage; build=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --faults) faults=1; shift ;;
    --faults-of) [[ ${2:-} =~ ^(Rackd|Loudd|Cardd|Cardloud-1)(,(Rackd|Loudd|Cardd|Cardloud-1))*$ ]] || usage
      faults=1 fault_names=$2; shift 2 ;;
    --stop-test) stop_test=1; shift ;;
    --stats) [[ ${2:-} =~ ^[1-9][0-9]{0,3}$ ]] || usage; stats=$2; shift 2 ;;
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
    for t in "${programs[@]}" "${helpers[@]}" gstunitsim; do
      grep -qE "^(\.\.\. )?$t(:|\$)" <<<"$known" && targets+=("$t")
    done
    cmake --build "$build" -j "${UNIT_JOBS:-$(nproc)}" --target "${targets[@]}"
  fi
  args=(--inside --build-dir "$build" --root "$root")
  [ -n "$seconds" ] && args+=(--for "$seconds")
  [ $faults -eq 1 ] && args+=(--faults)
  [ -n "$fault_names" ] && args+=(--faults-of "$fault_names")
  [ $stop_test -eq 1 ] && args+=(--stop-test)
  [ -n "$stats" ] && args+=(--stats "$stats")
  exec "$top/testsupport/sandbox-run" --veth bash "$self" "${args[@]}"
fi

# ---------------------------------------------------------------------------
# Inside the sandbox. Failures are checked one by one from here on.
set +e

say() { printf 'run: %s\n' "$*"; }

# The goals --stats judges, shared with the soak (tools/unit-goals.txt).
source "$top/tools/unit-goals.sh"
if [ -n "$stats" ] && ! goals_load "$top/tools/unit-goals.txt"; then
  say "the goals could not be read from $top/tools/unit-goals.txt"
  exit 2
fi

find_exe() {
  find "$build" \( -type f -o -type l \) -name "$1" -perm -u+x -not -path '*/CMakeFiles/*' 2>/dev/null |
    head -n 1
}

declare -A exe
for p in "${programs[@]}" "${helpers[@]}"; do
  exe[$p]=$(find_exe "$p")
done
missing=()
for p in "${programs[@]}" "${helpers[@]}"; do
  [ -z "${exe[$p]}" ] && missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "not built in $build: ${missing[*]} (run without --no-build, or build them)"
  exit 1
fi
plugin=$(find "$build" -name libgstunitsim.so -not -path '*/CMakeFiles/*' 2>/dev/null | head -n 1)
if [ -z "$plugin" ]; then
  say "the simulated boards' GStreamer plugin (gstunitsim) is not built in $build"
  exit 1
fi

# The boards' interface names, as the programs expect them on the unit.
for pair in unit0:eth0 unit1:eth1; do
  from=${pair%:*} to=${pair#*:}
  ip link set "$from" down && ip link set "$from" name "$to" && ip link set "$to" up ||
    { say "cannot name the interface $from $to"; exit 1; }
done

# The run root: cleared only when this script made it.
if [ -e "$root" ] && [ ! -e "$root/.unit-run" ] && [ -n "$(ls -A "$root" 2>/dev/null)" ]; then
  say "$root is not empty and was not made by this script: choose another with --root"
  exit 1
fi
rm -rf "$root/main" "$root/card" "$root/screens" "$root/media" "$root/control" "$root/services" "$root/stats.txt"
mkdir -p "$root" && touch "$root/.unit-run" || { say "cannot make the run root $root"; exit 1; }
for b in main card; do
  mkdir -p "$root/$b/logs" "$root/$b/run/shm/mq" && chmod 1777 "$root/$b/run/shm/mq" ||
    { say "cannot make the folders of $root/$b"; exit 1; }
done
mkdir -p "$root/screens" "$root/media" || { say "cannot make $root/screens and $root/media"; exit 1; }
export UNIT_SIM=1
export GST_PLUGIN_PATH=${plugin%/*}
export GST_REGISTRY=$root/gst-registry.bin

# --- Starting and stopping -------------------------------------------------

tick_hz=$(getconf CLK_TCK)
pids=()
names=()   # the name in the output and of the log file
boards=()
keys=()    # the heartbeat key the program beats with (empty: none)
cmds=()    # the command line that started it, quoted for eval
ended=()   # exit status once a program has ended, else empty
killed=()  # the unit's programs killed at the stop, having outlived their grace
interrupted=0
stopped=0
tail_pid=

# A program started here dies with this script even when the script itself
# is killed, so no part of the unit outlives it.
guard=()
command -v setpriv >/dev/null && guard=(setpriv --pdeathsig TERM)

start() { # board name hbkey [--in FOLDER] [VAR=value...] -- command...
  local board=$1 name=$2 key=$3 folder=()
  shift 3
  [ "$1" = --in ] && folder=(--chdir="$2") && shift 2
  local environment=()
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  cmds+=("$(printf '%q ' env "${folder[@]}" UNIT_ROOT="$root/$board" UNIT_SIM_BOARD="$board" "${environment[@]}" \
    "${guard[@]}" "$@")")
  eval "exec ${cmds[-1]}" </dev/null >"$root/$board/logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
  boards+=("$board")
  keys+=("$key")
  ended+=("")
}

who() { # "Loudd (main board)", "Cardloud-3 (analysis card)"
  if [ "${boards[$1]}" = main ]; then echo "${names[$1]} (main board)"; else echo "${names[$1]} (analysis card)"; fi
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

# Reaps a program that has ended and says so, once. Cardcast ends with
# status 0 by design, for its supervisor to start it again, when the probe's
# video is switched on or off after its set-up (the input matrix arriving
# enables it), and when no valid signal came in time; this script starts it
# again too. The second must not happen while the programme plays.
video_restarts=0
signal_restarts=0
check_ended() { # index
  local i=$1 status log
  [ -n "${ended[i]}" ] && return 1
  kill -0 "${pids[i]}" 2>/dev/null && return 1
  wait "${pids[i]}"
  status=$?
  log=$root/card/logs/Cardcast.log
  if [ "${names[i]}" = Cardcast ] && [ $status -eq 0 ] && [ $stopped -eq 0 ] &&
    grep -q -e "Failed to start streaming" -e "Recived video status update :: Exiting" "$log"; then
    if grep -q "Failed to start streaming" "$log"; then
      signal_restarts=$((signal_restarts + 1))
      say "Cardcast found no valid signal and ended; started again"
    else
      video_restarts=$((video_restarts + 1))
      say "Cardcast ended as the probe's video was switched on or off; started again"
    fi
    cat "$log" >>"$root/card/logs/Cardcast.earlier.log"
    eval "exec ${cmds[i]}" </dev/null >"$log" 2>&1 &
    pids[i]=$!
    return 1
  fi
  ended[i]=$status
  say "$(who "$i") ended with status $status; the end of its log:"
  tail -n 5 "$root/${boards[i]}/logs/${names[i]}.log" | sed 's/^/run:   | /'
  return 0
}

# SIGTERM to every program, newest first; a program still there 5 s after
# its SIGTERM is killed. Statuses land in `ended`, and each program's time
# from its SIGTERM to its end is printed ("run: stop: ..."). The displays' X
# servers get 20 s: they are not the unit's, nothing waits for them, and on
# a busy machine a server that had its SIGTERM sometimes got no CPU for over
# 5 s.
stop_all() {
  [ $stopped -eq 1 ] && return
  stopped=1
  [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null && wait "$tail_pid" 2>/dev/null
  [ ${#pids[@]} -eq 0 ] && return
  say "stopping"
  # The displays' X servers last: a front panel whose server left first
  # ends with a broken connection.
  stop_some 0
  stop_some 1
}

now_ms() { # -> ms: the time in milliseconds
  local t=${EPOCHREALTIME/[.,]/}
  ms=$((t / 1000))
}

# Clock ticks from /proc, by builtins only (no subshell to reap or to pay
# for on loaded cores); each leaves its answer in `ticks`.
proc_ticks() { # stat-file n -> ticks: its fields n and n+1 after the name, added (empty when gone)
  local line n=$2 next=$(($2 + 1))
  ticks=
  read -r line 2>/dev/null <"$1" || return 1
  line=${line##*) }
  set -- $line
  ticks=$((${!n} + ${!next}))
}
stats_ticks() { # pid -> ticks: its user + system clock ticks so far (empty when gone)
  proc_ticks "/proc/$1/stat" 12 || return 0
}
children_ticks() { # -> ticks: user + system clock ticks of this shell's reaped children
  proc_ticks "/proc/$BASHPID/stat" 14
}

# Whether a program is one of the unit's ("Cardloud-3" is Cardloud), not a
# stand-in, a watch or an X server.
of_unit() { # index
  [[ " ${programs[*]} " == *" ${names[$1]%%-*} "* ]]
}

# The programs still running, newest first, of one kind.
running_of() { # 1: the displays' X servers, 0: everything else -> which
  local i x
  which=()
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    [[ ${names[i]} == Xvfb-* ]] && x=1 || x=0
    [ $x = "$1" ] && [ -z "${ended[i]}" ] && which+=("$i")
  done
}

stop_some() { # 1: the displays' X servers, 0: everything else
  local which grace=5
  [ "$1" = 1 ] && grace=20
  running_of "$1"
  stop_these "$grace" "stop" "${which[@]}"
}

# Sends each program its SIGTERM, then waits for them all at once (wait
# -n): each program's end is taken as it comes, so one that ends slowly
# adds nothing to the others' times; one still there after the grace is
# killed. Once all have ended, a line per program: "run: <what>: <who>
# ended N ms after its SIGTERM, status S". A program stopped alone (one
# index) also has the CPU it used from its SIGTERM to its end, from the
# clock ticks the shell's reaped children add up (they cannot be told
# apart when several end together).
stop_these() { # grace what index...
  local grace=$1 what=$2 i ms id status timer stopping waiting cpu=""
  local -A termed took index_of
  shift 2
  stopping=("$@")
  [ ${#stopping[@]} -eq 0 ] && return
  local before_children= before_own=
  if [ ${#stopping[@]} -eq 1 ] && children_ticks; then
    before_children=$ticks
    stats_ticks "${pids[$1]}"
    before_own=$ticks
  fi
  for i in "${stopping[@]}"; do
    now_ms
    termed[$i]=$ms
    index_of[${pids[i]}]=$i
    kill -TERM "${pids[i]}" 2>/dev/null
  done
  sleep "$grace" &
  timer=$!
  while :; do
    waiting=()
    for i in "${stopping[@]}"; do [ -n "${ended[i]}" ] || waiting+=("${pids[i]}"); done
    [ ${#waiting[@]} -eq 0 ] && break
    id=
    wait -n -p id "${waiting[@]}" "$timer"
    status=$?
    now_ms
    [ "$id" = "$timer" ] && break
    # No id: the wait was interrupted by a signal; the deadline still holds.
    [ -n "$id" ] || continue
    i=${index_of[$id]}
    ended[i]=$status
    took[$i]=$((ms - termed[$i]))
  done
  if [ ${#stopping[@]} -eq 1 ] && [ -n "${ended[$1]}" ] && [ -n "$before_own" ] && children_ticks; then
    cpu=" ($(((ticks - before_children - before_own) * 1000 / tick_hz)) ms of CPU)"
  fi
  kill "$timer" 2>/dev/null
  wait "$timer" 2>/dev/null
  for i in "${stopping[@]}"; do
    [ -n "${ended[i]}" ] && continue
    say "$(who "$i") did not stop within $grace s: killed"
    # The stand-ins and X servers are not the unit's: only its own
    # programs answer for their stop.
    of_unit "$i" && killed+=("$i")
    kill -KILL "${pids[i]}" 2>/dev/null
    wait "${pids[i]}"
    ended[i]=$?
    now_ms
    took[$i]=$((ms - termed[$i]))
  done
  for i in "${stopping[@]}"; do
    say "$what: $(who "$i") ended ${took[$i]} ms after its SIGTERM$cpu, status ${ended[i]}"
  done
}

# The stop test (--stop-test): each program of the unit in turn, newest
# first, stopped alone while one busy loop per core this script may use
# loads the cores, as on a unit whose other programs are busy. Each must
# end by itself, with its own status, within the supervisor's 5 s.
stop_test() {
  local i load=() n
  n=$(nproc 2>/dev/null || echo 2)
  say "stop test: each program of the unit stopped alone, $n busy loops beside it"
  for ((i = 0; i < n; i++)); do
    "${guard[@]}" sh -c 'while :; do :; done' &
    load+=($!)
  done
  running_of 0
  for i in "${which[@]}"; do
    [ $interrupted -eq 0 ] || break
    of_unit "$i" && stop_these 5 "stop test" "$i"
  done
  kill "${load[@]}" 2>/dev/null
  wait "${load[@]}" 2>/dev/null
}

on_signal() { # the exit status a shell gives for the signal
  interrupted=$1
}
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap stop_all EXIT

# Per log of the unit with CRITICAL records: "log unexpected expected first".
critical_records() { # root
  local logs=() log
  for log in "$1"/main/logs/*.log "$1"/card/logs/*.log; do
    [[ $log == */fake-logsink.log ]] || logs+=("$log")
  done
  awk -v expected="$top/tools/expected-critical.txt" -v root="$1" -f "$top/tools/critical-records.awk" "${logs[@]}"
}

# Waits for a line of a stand-in's log, or fails the run with its log.
need_log() { # index text seconds
  wait_for_log "$@" && return 0
  [ $interrupted -ne 0 ] && exit $interrupted
  say "$(who "$1") did not start; its log:"
  sed 's/^/run:   | /' "$root/${boards[$1]}/logs/${names[$1]}.log"
  exit 1
}

# --- The front panels' displays ---------------------------------------------

# Each display is a 320x240 screen. With DISPLAY set, a window of that size
# on the desktop titled with the display's name; otherwise a virtual X
# screen of its own (Xvfb) whose picture is taken every 5 s, or, without
# Xvfb, Qt's offscreen platform (no pictures).
displays=(Touchdeck Barview-left Barview-right Codecview Metaview)
declare -A screen_of
panel_mode=offscreen
if [ -n "${DISPLAY:-}" ]; then
  panel_mode=desktop
elif command -v Xvfb >/dev/null && command -v import >/dev/null; then
  panel_mode=xvfb
fi

start_screens() {
  [ $panel_mode = xvfb ] || return 0
  local n=90 d first=${#pids[@]} i
  for d in "${displays[@]}"; do
    screen_of[$d]=:$n
    start main "Xvfb-$d" "" -- Xvfb ":$n" -screen 0 320x240x24 -nolisten tcp -nolisten unix -nolock
    n=$((n + 1))
  done
  # A panel started before its server accepts connections ends at once
  # ("could not connect to display"); on a busy machine a server takes
  # seconds to come up.
  i=$first
  for d in "${displays[@]}"; do
    wait_for_screen "$i" "${screen_of[$d]}" 30 || {
      [ $interrupted -ne 0 ] && exit $interrupted
      say "$(who "$i") did not accept connections within 30 s; its log:"
      sed 's/^/run:   | /' "$root/main/logs/${names[i]}.log"
      exit 1
    }
    i=$((i + 1))
  done
}

# True once the X server answers a client (the picture tool asks it for one
# pixel); false when it ended or the deadline passed.
wait_for_screen() { # index display seconds
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -lt $deadline ] && [ $interrupted -eq 0 ]; do
    DISPLAY=$2 import -window root -crop 1x1+0+0 null: 2>/dev/null && return 0
    kill -0 "${pids[$1]}" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The environment and arguments of a display's program.
panel_env() { # display
  case $panel_mode in
    desktop) echo "DISPLAY=$DISPLAY" ;;
    xvfb) echo "DISPLAY=${screen_of[$1]}" ;;
    *) echo "QT_QPA_PLATFORM=offscreen" ;;
  esac
}
panel_args() { # display position
  [ $panel_mode = desktop ] && echo "-qwindowtitle $1 -geometry 320x240+$((($2 % 3) * 330))+$((($2 / 3) * 270))"
}

take_pictures() {
  [ $panel_mode = xvfb ] || return 0
  local d
  for d in "${displays[@]}"; do
    DISPLAY=${screen_of[$d]} import -window root "$root/screens/.$d.png" 2>/dev/null &&
      mv -f "$root/screens/.$d.png" "$root/screens/$d.png"
  done
}

# --- Start-up --------------------------------------------------------------

say "the unit on two simulated boards, in a private network namespace"
say "  main board     eth0 169.254.2.2  run root $root/main"
say "  analysis card  eth1 169.254.2.3  run root $root/card"

# Nothing in a run reads the boards' access logs, and writing one costs the
# busiest programs more than their polls: the boards are made without
# (UNIT_ROOT=DIR/main simboard access-log on switches it on).
for b in main card; do
  image=$(UNIT_ROOT="$root/$b" "${exe[simboard]}" --board "$b" create --no-access-log 2>&1) || {
    say "simboard could not create the $b board: $image"
    exit 1
  }
  if [ "$b" = main ]; then say "simulated main board: $image"; else say "simulated analysis card: $image"; fi
  [ "$b" = card ] && card_image=$image
done

# The front panels' images, drawn where the unit's installation puts them:
# the main board's image folder (fpimagegen, resolved through its run root).
# The panels load them from there, but for the notification button's icon,
# which they load from ./Images: they run in the folder above it, their
# working folder on the unit.
panel_folder=$root/main/home/tamsk/mainboard/app/bin
if ! UNIT_ROOT="$root/main" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
  "${exe[fpimagegen]}" >"$root/main/logs/fpimagegen.log" 2>&1; then
  say "fpimagegen could not draw the front panels' images; its log:"
  sed 's/^/run:   | /' "$root/main/logs/fpimagegen.log"
  exit 1
fi
say "front-panel images: $(find "$panel_folder/Images" -type f | wc -l) drawn in $panel_folder/Images"

say "stand-ins for the services outside the unit:"
say "  fake-logsink      the log sink, one per board"
say "  fake-hbmon        the heartbeat monitor (system status \"Okay\"; the card beats over TCP)"
say "  unit-appserver    the application servers of both boards: probe data, preset 1, volume 50 %,"
say "                    loudness started; commands on $root/control"
say "  unit-mediaserver  the WebRTC media server on 169.254.2.2:5443 (TLS with its own CA)"
say "  unit-programme    the signals at the inputs: a programme on both simulated boards"
say "  unit-dolbydecoder the Dolby decoder: locked while the main board detects Dolby on pair 1,"
say "                    each lock the next item (5.1, Atmos 7.1.4, Dolby E 5.1+2, stereo); else PCM"
say "  unit-services     the GPI command handler, the software installer, the settings and"
say "                    notification services of the main board: network and software settings,"
say "                    the installed version; commands on $root/services"
start main fake-logsink "" -- "${exe[fake-logsink]}"
start card fake-logsink "" -- "${exe[fake-logsink]}"
start main fake-hbmon "" -- "${exe[fake-hbmon]}" --status Okay --tcp 169.254.2.2
# Bound before the programs that subscribe to them start.
start main unit-services "" -- "${exe[unit-services]}" --control "$root/services" --iface eth0
for i in 0 1 2 3; do need_log "$i" listening 10; done
hb_log=$root/main/logs/fake-hbmon.log
say "log sinks, heartbeat monitor and the main board's outside services are listening"

say "Bootprom: reading the board identity, preparing the main board (about 10 s: two 5 s holds by design)"
start main Bootprom "" -- "${exe[Bootprom]}"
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

first_daemon=${#pids[@]}
start main unit-mediaserver "" -- "${exe[unit-mediaserver]}" --folder "$root/media"
need_log $((${#pids[@]} - 1)) listening 30
config=$root/media/Vardo.ExternalMqConf.json
# The main board's publisher gets a configuration of its own with another
# unit text: with the card's, its stream 1 would be "C7_U1_1_astream", the
# identifier of the card's first audio stream, and the media server would
# take two publishers for one stream.
main_config=$root/media/Mainboard.ExternalMqConf.json
(umask 077 && sed 's/"CreatedForProbeID":"U1"/"CreatedForProbeID":"M1"/' "$config" >"$main_config")
grep -q '"CreatedForProbeID":"M1"' "$main_config" || { say "cannot write $main_config"; exit 1; }
start_screens

# The main board.
start main Rackd Rackd -- "${exe[Rackd]}" -s 0 -i eth0
start main Loudd Loudd -- "${exe[Loudd]}" -m 0 -s 0 -i eth0
position=0
for d in "${displays[@]}"; do
  in=(--in "$panel_folder")
  # shellcheck disable=SC2046
  case $d in
    Touchdeck) start main "$d" Touchdeck "${in[@]}" $(panel_env "$d") -- "${exe[Touchdeck]}" Dual $(panel_args "$d" $position) ;;
    Barview-left) start main "$d" "" "${in[@]}" $(panel_env "$d") -- "${exe[Barview]}" LeftMeterDisplay $(panel_args "$d" $position) ;;
    Barview-right) start main "$d" "" "${in[@]}" $(panel_env "$d") -- "${exe[Barview]}" RightMeterDisplay $(panel_args "$d" $position) ;;
    Codecview) start main "$d" "" "${in[@]}" $(panel_env "$d") -- "${exe[Codecview]}" Dual $(panel_args "$d" $position) ;;
    Metaview) start main "$d" "" "${in[@]}" $(panel_env "$d") -- "${exe[Metaview]}" Dual $(panel_args "$d" $position) ;;
  esac
  position=$((position + 1))
done
start main Audiocast "" -- "${exe[Audiocast]}" -c "$main_config" -i 1
# The analysis card: its manager, one loudness program per cluster of meter
# set 1, its streaming publisher.
start card Cardd Cardd -- "${exe[Cardd]}" -s 1 -p 1 -i eth1
for c in 1 2 3 4 5 6 7 8; do
  # Every cluster's program beats as "Cardloud<meter set>".
  start card "Cardloud-$c" Cardloud1 -- "${exe[Cardloud]}" -m 1 -c "$c" -s 1 -i eth1
done
start card Cardcast "" -- "${exe[Cardcast]}" -c "$config" -i 1
# What is outside the unit: the programme at its inputs, the Dolby decoder,
# the application servers.
start main unit-programme "" -- "${exe[unit-programme]}" --card-image "$card_image"
start main unit-dolbydecoder "" -- "${exe[unit-dolbydecoder]}"
start main unit-appserver "" -- "${exe[unit-appserver]}" --control "$root/control"
# The settings again for the front panels, which joined after their start.
echo resend >"$root/services"
# Readers of the loudness results (what the menu's loudness page shows),
# printed on this terminal.
start main loudness-watch "" -- "${exe[loudness-feeder]}" --board main --watch
watch_main=$((${#pids[@]} - 1))
start card loudness-watch "" -- "${exe[loudness-feeder]}" --board card --watch
watch_card=$((${#pids[@]} - 1))
# What the back-end programs publish of their state, for the fault test.
start main state-watch "" -- "${exe[unit-statewatch]}" --board main
start card state-watch "" -- "${exe[unit-statewatch]}" --board card
# Readers of the meter data the hardware managers publish (what the meter
# displays and the card's streams show), in their logs.
start main meter-watch "" -- "${exe[unit-meterwatch]}" --board main
meters_main=$((${#pids[@]} - 1))
start card meter-watch "" -- "${exe[unit-meterwatch]}" --board card
meters_card=$((${#pids[@]} - 1))
for ((i = first_daemon; i < ${#pids[@]}; i++)); do
  say "started $(who "$i"), pid ${pids[i]}, log $root/${boards[i]}/logs/${names[i]}.log"
done
say "  Regpoke  interactive register tool, not started (UNIT_ROOT=$root/main UNIT_SIM=1 ${exe[Regpoke]})"
case $panel_mode in
  desktop) say "displays: windows on $DISPLAY" ;;
  xvfb) say "displays: one virtual screen each; pictures every 5 s in $root/screens" ;;
  *) say "displays: offscreen (no DISPLAY, no Xvfb): no pictures" ;;
esac

tail -q -n +1 -F --pid=$$ "$root/main/logs/loudness-watch.log" "$root/card/logs/loudness-watch.log" \
  "$root/main/logs/unit-programme.log" "$root/main/logs/unit-appserver.log" "$root/main/logs/unit-services.log" \
  "$root/main/logs/unit-dolbydecoder.log" 2>/dev/null \
  > >(grep --line-buffered -v -E '^\[(main|card)\] [^:]+: [0-9]+ readings, ') &
tail_pid=$!

if [ -n "$seconds" ]; then
  say "the unit is running for $seconds s; Ctrl-C stops it sooner"
else
  say "the unit is running; Ctrl-C stops it"
fi

# --- Figures (--stats) -------------------------------------------------------

# Every program's CPU and resident memory from /proc, every $stats s:
# DIR/stats.txt holds the latest sample of each and, once the run ends, the
# steady figures beside the goals, judged at the end. The figures are what
# the processes used on this machine, among everything else it runs.
warm_up=20
stats_due=0
declare -A stat_pid stat_ticks stat_at first_ticks first_at last_cpu rss peak_cpu goal_verdict
# Builtins only, no subshell, as stats_ticks: the sampler runs inside the
# main loop's second on a machine the unit itself loads. Each helper leaves
# its answer in a variable.
stats_rss() { # pid -> kb: resident memory in kB
  local key value rest
  kb=
  while read -r key value rest; do
    [ "$key" = VmRSS: ] && kb=$value && return 0
  done 2>/dev/null <"/proc/$1/status"
}
stats_percent() { # ticks microseconds -> percent: "12.34" (% of one core)
  local hundredths=$(($1 * 10000000000 / tick_hz / ($2 > 0 ? $2 : 1)))
  printf -v percent '%d.%02d' $((hundredths / 100)) $((hundredths % 100))
}
stats_sample() { # seconds since start-up
  local i pid ticks kb percent now now_cpu peak
  now=${EPOCHREALTIME/[.,]/}
  for ((i = 0; i < ${#pids[@]}; i++)); do
    [ "$i" = "$bootprom" ] || [ -n "${ended[i]}" ] && continue
    pid=${pids[i]}
    stats_ticks "$pid"
    [ -n "$ticks" ] || continue
    if [ "${stat_pid[$i]:-}" = "$pid" ]; then
      stats_percent $((ticks - stat_ticks[$i])) $((now - stat_at[$i]))
      last_cpu[$i]=$percent
      now_cpu=${percent/./} peak=${peak_cpu[$i]:-0.00}
      if [ "$1" -gt $warm_up ] && [ $((10#$now_cpu)) -gt $((10#${peak/./})) ]; then
        peak_cpu[$i]=$percent
      fi
    else
      last_cpu[$i]=""
      unset 'first_ticks[$i]' 'peak_cpu[$i]' # started (again): a new process
    fi
    if [ "$1" -ge $warm_up ] && [ -z "${first_ticks[$i]:-}" ]; then
      first_ticks[$i]=$ticks
      first_at[$i]=$now
    fi
    stat_pid[$i]=$pid
    stat_ticks[$i]=$ticks
    stat_at[$i]=$now
    stats_rss "$pid"
    rss[$i]=$kb
  done
  stats_write "$1"
}
stats_write() { # seconds since start-up
  local i steady goal percent tenths met cpu_goal kb_goal
  {
    printf '# %s s after start-up; CPU in %% of one core over the last %s s, resident memory in MiB\n' "$1" "$stats"
    printf '%-20s %-8s %8s %10s %10s %12s  %s\n' program pid "CPU %" "RSS MiB" "steady %" "steady max %" "goal"
    for ((i = 0; i < ${#pids[@]}; i++)); do
      [ -n "${stat_pid[$i]:-}" ] || continue
      steady=-
      if [ -n "${first_ticks[$i]:-}" ] && [ "${stat_at[$i]}" != "${first_at[$i]}" ]; then
        stats_percent $((stat_ticks[$i] - first_ticks[$i])) $((stat_at[$i] - first_at[$i]))
        steady=$percent
      fi
      # The unit's goals (tools/unit-goals.txt), judged on the steady CPU
      # share and the resident memory now.
      goal_of "${names[i]}"
      tenths=$(((${rss[$i]:-0} * 10 + 512) / 1024))
      met=
      if [ -n "$goal" ] && [ "$steady" != - ]; then
        goal_met $((10#${steady/./})) "${rss[$i]:-0}"
        goal_verdict[$i]=$met
      fi
      printf '%-20s %-8s %8s %10s %10s %12s  %s\n' "${names[i]}" "${stat_pid[$i]}" "${last_cpu[$i]:--}" \
        "$((tenths / 10)).$((tenths % 10))" "$steady" "${peak_cpu[$i]:--}" "$goal${met:+: $met}"
    done
  } >"$root/.stats.txt" && mv -f "$root/.stats.txt" "$root/stats.txt"
}

# --- Running ---------------------------------------------------------------

beats() { # key: beats seen so far
  grep -c "^beat $1 " "$hb_log"
}

# --- Restart state (the fault test) -----------------------------------------
# What a back-end program must come back to after a restart: the state its
# board's watcher (unit-statewatch) printed last before the kill, and for
# Rackd the simulated main board's volume registers (MAP 90: current volume
# in bits 0-9, requested in 16-25; MAP 45: the bass control). A state line
# is "<board>|<key>: <state>".
state_keys() { # program: "board|key" per line
  case $1 in
    Rackd) printf '%s\n' "main|Rackd signal" "main|Rackd meter map" "main|Rackd volume" ;;
    Loudd) echo "main|Loudd readings" ;;
    Cardd) echo "card|Cardd matrix" ;;
    Cardloud-1) echo "card|Cardloud-1 readings" ;;
  esac
}

# The last line of a key in a board's watcher log, from line N on.
last_state() { # board key N
  tail -n +"$3" "$root/$1/logs/state-watch.log" 2>/dev/null |
    awk -v key="$2: " 'index($0, key) == 1 { last = $0 } END { if (last != "") print last }'
}

volume_registers() {
  local map value line=""
  for map in 90 45; do
    value=$(UNIT_ROOT="$root/main" "${exe[simboard]}" --board main read fpga "$map" 2>&1) || value="unreadable"
    line+="${line:+ }MAP$map=$value"
  done
  echo "main|Rackd volume registers: $line"
}

state_now() { # program: its state lines now
  local entry
  while IFS= read -r entry; do
    [ -n "$entry" ] || continue
    local line
    line=$(last_state "${entry%%|*}" "${entry#*|}" 1)
    [ -n "$line" ] && echo "${entry%%|*}|$line"
  done < <(state_keys "$1")
  [ "$1" = Rackd ] && volume_registers
}

# The program's state once settled: unchanged over 5 s (a resend for the
# program restarted before re-applies the presets everywhere, and the
# states pass through unlocked and unmapped for a few seconds), at most
# 30 s of waiting.
restart_state() { # program
  local now settled deadline=$((SECONDS + 30))
  now=$(state_now "$1")
  while [ $SECONDS -lt $deadline ] && [ $interrupted -eq 0 ]; do
    sleep 5
    settled=$now
    now=$(state_now "$1")
    [ "$now" = "$settled" ] && break
  done
  echo "$now"
}

# The watchers' log lengths: "main card".
state_marks() {
  echo "$(wc -l <"$root/main/logs/state-watch.log" 2>/dev/null || echo 0)" \
    "$(wc -l <"$root/card/logs/state-watch.log" 2>/dev/null || echo 0)"
}

# After the resend, every state of the program must be published again
# (a line after the marks) and equal the one before the kill, within 20 s.
check_restart_state() { # index "state lines" "marks"
  local i=$1 name=${names[$1]} main_from card_from deadline entry board line now missing
  read -r main_from card_from <<<"$3"
  main_from=$((main_from + 1)) card_from=$((card_from + 1))
  while IFS= read -r entry; do
    grep -qF -- "${entry}: " <<<"$2" ||
      say "fault test: $(who "$i"): no ${entry#*|} before the kill (nothing to compare)"
  done < <(state_keys "$name")
  [ -n "$2" ] || return 0
  deadline=$((SECONDS + 20))
  while :; do
    missing=()
    while IFS= read -r entry; do
      [ -n "$entry" ] || continue
      board=${entry%%|*} line=${entry#*|}
      if [[ $line == "Rackd volume registers: "* ]]; then
        now=$(volume_registers)
        now=${now#*|}
      else
        local from=$main_from
        [ "$board" = card ] && from=$card_from
        now=$(last_state "$board" "${line%%: *}" "$from")
      fi
      [ "$now" = "$line" ] || missing+=("${line%%: *}: before \"${line#*: }\", after \"${now#*: }\"")
    done <<<"$2"
    [ ${#missing[@]} -eq 0 ] || [ $SECONDS -ge $deadline ] || [ $interrupted -ne 0 ] || { sleep 0.5; continue; }
    break
  done
  if [ ${#missing[@]} -eq 0 ]; then
    say "fault test: $(who "$i") came back to the same state ($(cut -d'|' -f2- <<<"$2" | paste -sd ';' | sed 's/;/; /g'))"
  else
    for entry in "${missing[@]}"; do failed+=("fault test: $(who "$i") did not come back to the same $entry"); done
  fi
}

# The fault test. Cardloud's eight programs share one heartbeat key: for
# Cardloud-1 only its running again is checked.
fault_targets=(Rackd Loudd Cardd Cardloud-1)
[ -n "$fault_names" ] && IFS=, read -ra fault_targets <<<"$fault_names"
fault_test() {
  local name i j before deadline state marks
  for name in "${fault_targets[@]}"; do
    [ $interrupted -ne 0 ] && return
    for ((i = 0; i < ${#names[@]}; i++)); do [ "${names[i]}" = "$name" ] && break; done
    [ -z "${ended[i]}" ] || { failed+=("fault test: $(who "$i") had already ended"); continue; }
    state=$(restart_state "$name")
    kill -KILL "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
    before=$(beats "${keys[i]}")
    say "fault test: $(who "$i") killed (SIGKILL); starting it again"
    echo "--- killed (SIGKILL) and started again by the fault test ---" >>"$root/${boards[i]}/logs/$name.log"
    eval "exec ${cmds[i]}" </dev/null >>"$root/${boards[i]}/logs/$name.log" 2>&1 &
    pids[i]=$!
    deadline=$((SECONDS + 30))
    while [ $SECONDS -lt $deadline ] && [ $interrupted -eq 0 ]; do
      sleep 1
      kill -0 "${pids[i]}" 2>/dev/null || break
      if [ "$name" = Cardloud-1 ]; then
        [ $((deadline - SECONDS)) -le 20 ] && break
      elif [ "$(beats "${keys[i]}")" -ge $((before + 2)) ]; then
        break
      fi
    done
    if ! kill -0 "${pids[i]}" 2>/dev/null; then
      failed+=("fault test: $(who "$i") did not run again")
    elif [ "$name" != Cardloud-1 ] && [ "$(beats "${keys[i]}")" -lt $((before + 2)) ]; then
      failed+=("fault test: $(who "$i") did not beat again within 30 s")
    else
      say "fault test: $(who "$i") runs again$([ "$name" != Cardloud-1 ] && echo " and beats")"
    fi
    # The application server sends the current preset and settings again
    # once the program is back (its beat returned; for Cardloud, which has
    # no key of its own, once it ran 10 s).
    marks=$(state_marks)
    echo resend >"$root/control"
    check_restart_state "$i" "$state" "$marks"
    for ((j = 0; j < ${#pids[@]}; j++)); do
      [ "$j" = "$bootprom" ] || [ "$j" = "$i" ] || ! check_ended "$j" ||
        failed+=("fault test: $(who "$j") ended while $name was restarted")
    done
  done
  say "fault test: done"
}

failed=()
fault_done=0
started_at=$SECONDS
while [ $interrupted -eq 0 ]; do
  ran=$((SECONDS - started_at))
  [ -n "$seconds" ] && [ $ran -ge "$seconds" ] && break
  sleep 1 &
  wait $!
  for ((i = 0; i < ${#pids[@]}; i++)); do
    [ "$i" = "$bootprom" ] || check_ended "$i"
  done
  if [ $ran -gt 0 ] && [ $((ran % 5)) -eq 0 ]; then
    take_pictures
  fi
  if [ -n "$stats" ] && [ $ran -ge $stats_due ]; then
    stats_sample "$ran"
    stats_due=$((ran + stats))
  fi
  if [ $faults -eq 1 ] && [ $fault_done -eq 0 ] && [ $ran -ge 20 ]; then
    fault_done=1
    fault_test
  fi
  if [ $ran -gt 0 ] && [ $((ran % 10)) -eq 0 ]; then
    say "$ran s: heartbeats Rackd $(beats Rackd), Loudd $(beats Loudd), Cardd $(beats Cardd), Cardloud1 $(beats Cardloud1)"
  fi
done

# --- Stop and verdict ------------------------------------------------------

[ $faults -eq 1 ] && [ $fault_done -eq 0 ] && failed+=("fault test: the run ended before it")
early=()
for ((i = 0; i < ${#pids[@]}; i++)); do
  early+=("")
  [ "$i" = "$bootprom" ] && continue
  check_ended "$i"
  [ -n "${ended[i]}" ] && early[i]=1 && failed+=("$(who "$i") ended with status ${ended[i]} while the unit ran")
done
[ -n "$stats" ] && stats_sample $((SECONDS - started_at))
take_pictures
[ $stop_test -eq 1 ] && [ $interrupted -eq 0 ] && stop_test
stop_all
for i in "${killed[@]}"; do failed+=("$(who "$i") did not stop within its grace after its SIGTERM"); done
for b in main card; do
  say "$(tail -n 1 "$root/$b/logs/loudness-watch.log")"
  say "$(tail -n 1 "$root/$b/logs/meter-watch.log")"
done
[ $video_restarts -gt 0 ] && say "Cardcast was started again $video_restarts times as the probe's video was switched"
[ $signal_restarts -gt 0 ] && failed+=("Cardcast found no valid signal ($signal_restarts times)")
# The programme must reach the readings and the meters: valid loudness
# readings from Loudd and Cardloud cluster 1, and meter levels that move in
# Rackd's and Cardd's meter data.
valid_readings() { # board: the number of valid readings its watch saw
  tail -n 1 "$root/$1/logs/loudness-watch.log" | sed -n 's/^[^:]*: [0-9]* readings, \([0-9]*\) valid,.*/\1/p'
}
[ "$(valid_readings main)" -gt 0 ] 2>/dev/null || failed+=("no valid loudness readings from Loudd")
[ "$(valid_readings card)" -gt 0 ] 2>/dev/null || failed+=("no valid loudness readings from Cardloud (cluster 1)")
grep -q "; levels moving$" "$root/main/logs/meter-watch.log" || failed+=("the meter levels of Rackd's MeterData did not move")
grep -q "; levels moving$" "$root/card/logs/meter-watch.log" ||
  failed+=("the meter levels of Cardd's ProbeMeterData-1 did not move")
# The decoder's data reach both Dolby displays: Codecview lays its meters out
# (and says so in its log) for each decoder status, which only Metaview's
# reading of the decoder's metadata gives it.
grep -q "Number of Clusters" "$root/main/logs/Codecview.log" ||
  failed+=("no decoder status reached Codecview through Metaview (no meter layout in its log)")
for ((i = 0; i < ${#pids[@]}; i++)); do
  [ "$i" = "$watch_main" ] || [ "$i" = "$watch_card" ] || [ "$i" = "$meters_main" ] || [ "$i" = "$meters_card" ] ||
    [ -n "${early[i]}" ] && continue
  [ "${ended[i]}" = 0 ] || failed+=("$(who "$i") ended with status ${ended[i]}")
  [ -n "${keys[i]}" ] && [ "$(beats "${keys[i]}")" -eq 0 ] && failed+=("$(who "$i") never beat (key ${keys[i]})")
done
# Every CRITICAL record in the unit's logs must be one that
# tools/expected-critical.txt lists, with the reason it is right. The log
# sinks' logs repeat the programs' records and are left out.
while read -r log bad fine first; do
  [ "$bad" -gt 0 ] && failed+=("$bad CRITICAL record(s) not expected in $log, the first: $first")
  [ "$fine" -gt 0 ] && say "$fine expected CRITICAL record(s) in $log"
done < <(critical_records "$root")
# The memory ceiling stands above what a program grows by in running: a
# program that reached it in the unit's normal running dropped every
# connection it had (the log sinks repeat the programs' records).
while read -r log; do
  failed+=("$(basename "$log" .log) reached its memory ceiling: $(grep -m1 -o 'Memory at [^:]*' "$log")")
done < <(grep -l "past its ceiling" "$root"/main/logs/*.log "$root"/card/logs/*.log 2>/dev/null |
  grep -v '/fake-logsink\.log$')
say "what the media server received ($root/media/streams.txt):"
sed 's/^/run:   /' "$root/media/streams.txt" 2>/dev/null
for s in C7_M1_1_astream C7_U1_1_astream C7_U1_5_dstream; do
  grep -q "^stream [^ ]*$s token valid" "$root/media/streams.txt" 2>/dev/null || failed+=("no stream $s reached the media server")
done
grep -q "^COLLISION" "$root/media/streams.txt" 2>/dev/null && failed+=("two publishers shared a stream identifier")
if [ $panel_mode = xvfb ]; then
  for d in "${displays[@]}"; do
    [ -s "$root/screens/$d.png" ] || failed+=("no picture of the display $d")
  done
  say "pictures of the displays: $root/screens"
fi
if [ -n "$stats" ] && [ -f "$root/stats.txt" ]; then
  say "CPU and resident memory of each program ($root/stats.txt):"
  sed 's/^/run:   /' "$root/stats.txt"
  # The goals it printed are judged: a program past its goal fails the run.
  for i in "${!goal_verdict[@]}"; do
    [ "${goal_verdict[$i]}" = met ] || failed+=("$(who "$i") past its goal of CPU or memory (see the figures above)")
  done
fi
say "logs: $root/main/logs, $root/card/logs"

if [ $interrupted -ne 0 ] && [ -n "$seconds" ]; then
  say "interrupted before the $seconds s were up"
  exit $interrupted
fi
if [ ${#failed[@]} -gt 0 ]; then
  # The end of each early-ended program's log again, beside the verdict: a
  # caller that keeps only the end of the output (a test's report) still
  # sees why it ended; the run's folder may be gone by then.
  for ((i = 0; i < ${#pids[@]}; i++)); do
    [ -n "${early[i]}" ] || continue
    say "$(who "$i") ended early; the end of its log:"
    tail -n 20 "$root/${boards[i]}/logs/${names[i]}.log" | sed 's/^/run:   | /'
  done
  for f in "${failed[@]}"; do say "FAILED: $f"; done
  exit 1
fi
if [ -n "$seconds" ]; then
  say "OK: every program ran and beat for $seconds s, valid loudness readings, moving meters, streams, the Dolby decoder's status and pictures of the displays arrived, everything stopped cleanly"
else
  say "stopped cleanly"
fi
exit 0
