#!/usr/bin/env bash
# Measures what the front panels cost while the meters move: the five
# displays (Touchdeck, Barview left and right, Codecview, Metaview) run as in
# tools/run-unit.sh, each on a virtual X screen of its own (Xvfb; Qt's
# offscreen platform with --offscreen or without Xvfb), with the heartbeat
# monitor and log sink stand-ins and, in place of Rackd, unit-meterfeed
# publishing "MeterData" RATE times a second. After WARM seconds it samples
# each panel's CPU (user + system ticks, % of one core) and resident memory
# over SECONDS, and prints them beside the goal (under 10 % of a core).
# A measurement on this machine, among whatever else it runs: not a test.
#
#   tools/unit/panel-load.sh --build-dir DIR [--rate N] [--seconds S] [--warm S]
#                            [--offscreen] [--root DIR] [--perf PANEL]
#
# --perf PANEL records a profile of that panel (Barview-left, ...) with perf
# over the sampled seconds into ROOT/perf-PANEL.data. The run root (default
# /tmp/panel-load) holds the logs and, under Xvfb, a picture of each display
# at the end (screens/<display>.png). Runs inside testsupport/sandbox-run.
set -euo pipefail
trap 'echo "panel-load: failed at line $LINENO" >&2' ERR
top=$(cd "$(dirname "$0")/../.." && pwd)
self=$(readlink -f "$0")

build='' rate=25 seconds=60 warm=15 offscreen=0 root=/tmp/panel-load perf_panel='' inside=0
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=$(realpath -m -- "${2:?}"); shift 2 ;;
    --rate) rate=${2:?}; shift 2 ;;
    --seconds) seconds=${2:?}; shift 2 ;;
    --warm) warm=${2:?}; shift 2 ;;
    --offscreen) offscreen=1; shift ;;
    --root) root=$(realpath -m -- "${2:?}"); shift 2 ;;
    --perf) perf_panel=${2:?}; shift 2 ;;
    --inside) inside=1; shift ;;
    *) sed -n '2,18s/^# \{0,1\}//p' "$self" >&2; exit 2 ;;
  esac
done
for n in "$rate" "$seconds" "$warm"; do
  [[ $n =~ ^[1-9][0-9]{0,4}$ ]] || { echo "panel-load: $n is not a whole number of at least 1" >&2; exit 2; }
done
[ -n "$build" ] || { echo "panel-load: --build-dir is required" >&2; exit 2; }
if [ $inside -eq 0 ]; then
  args=(--inside --build-dir "$build" --rate "$rate" --seconds "$seconds" --warm "$warm" --root "$root")
  [ $offscreen -eq 1 ] && args+=(--offscreen)
  [ -n "$perf_panel" ] && args+=(--perf "$perf_panel")
  exec "$top/testsupport/sandbox-run" bash "$self" "${args[@]}"
fi

say() { printf 'panel-load: %s\n' "$*"; }
find_exe() {
  find "$build" \( -type f -o -type l \) -name "$1" -perm -u+x -not -path '*/CMakeFiles/*' 2>/dev/null | head -n 1
}
declare -A exe
for p in Touchdeck Barview Codecview Metaview fake-logsink fake-hbmon unit-meterfeed; do
  exe[$p]=$(find_exe "$p")
  [ -n "${exe[$p]}" ] || { say "$p is not built in $build"; exit 1; }
done

# The run root is cleared only when this script made it.
if [ -e "$root" ] && [ ! -e "$root/.panel-load" ] && [ -n "$(ls -A "$root" 2>/dev/null)" ]; then
  say "$root is not empty and was not made by this script: choose another with --root"
  exit 1
fi
rm -rf "${root:?}/logs" "$root/screens" "$root/run" "$root"/perf-*.data
if ! mkdir -p "$root/logs" "$root/screens" "$root/run/shm/mq" || ! touch "$root/.panel-load" ||
  ! chmod 1777 "$root/run/shm/mq"; then
  say "cannot make the run root $root"
  exit 1
fi
export UNIT_ROOT=$root UNIT_SIM=1
mode=xvfb
{ [ $offscreen -eq 1 ] || ! command -v Xvfb >/dev/null; } && mode=offscreen

pids=()
names=()
start() { # name command... (its output in logs/<name>.log)
  local name=$1
  shift
  "$@" </dev/null >"$root/logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
}
stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -TERM "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
}
trap stop_all EXIT

start fake-logsink "${exe[fake-logsink]}"
start fake-hbmon "${exe[fake-hbmon]}" --status Okay
displays=(Touchdeck Barview-left Barview-right Codecview Metaview)
declare -A screen_of
n=90
for d in "${displays[@]}"; do
  if [ $mode = xvfb ]; then
    screen_of[$d]=:$n
    start "Xvfb-$d" Xvfb ":$n" -screen 0 320x240x24 -nolisten tcp -nolisten unix -nolock
  fi
  n=$((n + 1))
done
sleep 1 # the X servers take their sockets; a panel started first gives up
for d in "${displays[@]}"; do
  if [ $mode = xvfb ]; then environment=(env "DISPLAY=${screen_of[$d]}"); else environment=(env QT_QPA_PLATFORM=offscreen); fi
  case $d in
    Touchdeck) start "$d" "${environment[@]}" "${exe[Touchdeck]}" Dual ;;
    Barview-left) start "$d" "${environment[@]}" "${exe[Barview]}" LeftMeterDisplay ;;
    Barview-right) start "$d" "${environment[@]}" "${exe[Barview]}" RightMeterDisplay ;;
    Codecview) start "$d" "${environment[@]}" "${exe[Codecview]}" Dual ;;
    Metaview) start "$d" "${environment[@]}" "${exe[Metaview]}" Dual ;;
  esac
done
start unit-meterfeed "${exe[unit-meterfeed]}" --rate "$rate"
say "five displays ($mode), MeterData $rate times a second; warming up for $warm s"
sleep "$warm"

ticks() { # pid: user + system clock ticks so far
  local line
  read -r line <"/proc/$1/stat" || return 1
  line=${line##*) }
  # shellcheck disable=SC2086 # the fields of the line, split on blanks
  set -- $line
  echo $((${12} + ${13}))
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

declare -A before
watched=("${displays[@]}")
[ $mode = xvfb ] && for d in "${displays[@]}"; do watched+=("Xvfb-$d"); done
index_of() { # name: its index in pids
  local i
  for ((i = 0; i < ${#names[@]}; i++)); do
    [ "${names[i]}" != "$1" ] || { echo "$i"; return 0; }
  done
  return 1
}
for w in "${watched[@]}" unit-meterfeed; do
  i=$(index_of "$w")
  before[$w]=$(ticks "${pids[i]}") || { say "$w is not running; its log:"; cat "$root/logs/$w.log"; exit 1; }
done
perf_pid=
if [ -n "$perf_panel" ]; then
  i=$(index_of "$perf_panel")
  perf record -g -o "$root/perf-$perf_panel.data" -p "${pids[i]}" -- sleep "$seconds" >"$root/logs/perf.log" 2>&1 &
  perf_pid=$!
fi
t0=${EPOCHREALTIME/[.,]/}
sleep "$seconds"
t1=${EPOCHREALTIME/[.,]/}
[ -n "$perf_pid" ] && wait "$perf_pid"
hz=$(getconf CLK_TCK)
printf '%-16s %8s %9s  %s\n' program "CPU %" "RSS MiB" goal
for w in "${watched[@]}" unit-meterfeed; do
  i=$(index_of "$w")
  now=$(ticks "${pids[i]}") || { say "$w ended while measured; its log:"; tail -n 20 "$root/logs/$w.log"; exit 1; }
  hundredths=$(((now - before[$w]) * 10000000000 / hz / (t1 - t0)))
  kb=$(rss_kb "${pids[i]}")
  goal=
  [[ $w == Xvfb-* ]] && goal="(the X server of that display)"
  [[ " ${displays[*]} " == *" $w "* ]] && goal="< 10 %"
  printf '%-16s %5d.%02d %9s  %s\n' "$w" $((hundredths / 100)) $((hundredths % 100)) \
    "$(((kb * 10 + 512) / 1024 / 10)).$(((kb * 10 + 512) / 1024 % 10))" "$goal"
done
if [ $mode = xvfb ] && command -v import >/dev/null; then
  for d in "${displays[@]}"; do DISPLAY=${screen_of[$d]} import -window root "$root/screens/$d.png" 2>/dev/null || true; done
  say "pictures of the displays: $root/screens"
fi
say "measured over $seconds s after $warm s; logs in $root/logs"
