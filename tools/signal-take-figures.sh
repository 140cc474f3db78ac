#!/usr/bin/env bash
# How long after its exec each long-running program takes SIGINT and SIGTERM
# (its handler, an entry of its .preinit_array: before it only the loader,
# and a sanitizer build's runtime, run): testsupport/tools/SignalTakeMain.cpp
# over RUNS starts (default 50) of each front panel and back end, and of a
# shell beside them (what any exec costs on the machine), the
# program on two cores, first idle, then with a busy loop on each of the
# two, and /proc read from a third. Measure a Release build without
# sanitizers:
#
#   tools/signal-take-figures.sh BUILD [RUNS] [SIGNAL_TAKE]
#
#   BUILD        the build folder whose programs are measured
#   SIGNAL_TAKE  the measuring tool (default BUILD/testsupport/signal-take)
#
# Runs inside the network sandbox (testsupport/sandbox-run): a program
# stopped in its start binds nothing of this machine's. The back ends are
# given an interface that does not exist (they take their board's address).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${UNIT_SANDBOX:-}" ] || exec "$top/testsupport/sandbox-run" bash "$0" "$@"

build=$(cd "${1:?usage: $0 BUILD [RUNS] [SIGNAL_TAKE]}" && pwd)
runs=${2:-50}
tool=${3:-$build/testsupport/signal-take}
last=$(($(nproc) - 1))
[ $last -ge 2 ] || { echo "three cores at least" >&2; exit 2; }
cores=$((last - 1)),$last
take=("$tool" --runs "$runs" --cores "$cores" --poll-core $((last - 2)))

find_program() { find "$build" -name "$1" -type f -perm -u+x -not -path '*/CMakeFiles/*' | head -n 1; }

panel=(--env QT_QPA_PLATFORM=offscreen)
main=(--env UNIT_SIM=1 --env UNIT_SIM_BOARD=main)
card=(--env UNIT_SIM=1 --env UNIT_SIM_BOARD=card)
measure_all() {
  local p
  # What any program's exec costs on this machine: a shell whose first
  # command takes SIGTERM.
  "${take[@]}" -- /bin/sh -c 'trap "exit 0" TERM; sleep 60 & wait'
  for p in Touchdeck Barview Codecview Metaview; do
    local mode=Dual
    [ $p = Barview ] && mode=LeftMeterDisplay
    "${take[@]}" "${panel[@]}" -- "$(find_program $p)" $mode
  done
  "${take[@]}" "${main[@]}" -- "$(find_program Rackd)" -s 0 -i unitnone0
  "${take[@]}" "${main[@]}" -- "$(find_program Loudd)" -m 0 -s 0 -i unitnone0
  "${take[@]}" "${card[@]}" -- "$(find_program Cardd)" -s 1 -p 1 -i unitnone0
  "${take[@]}" "${card[@]}" -- "$(find_program Cardloud)" -m 1 -c 1 -s 1 -i unitnone0
}

echo "the programs on the cores $cores, idle:"
measure_all
echo "the programs on the cores $cores, a busy loop on each:"
load=()
for core in ${cores//,/ }; do
  taskset -c "$core" sh -c 'while :; do :; done' &
  load+=($!)
done
trap 'kill "${load[@]}" 2>/dev/null' EXIT
measure_all
