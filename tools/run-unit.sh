#!/usr/bin/env bash
# Sets up, builds and runs the unit's software on simulated boards.
#
# Everything runs inside a private network namespace (testsupport/sandbox-run)
# that carries the boards' addresses 169.254.2.2 and 169.254.2.3, with a run
# root of its own (UNIT_ROOT) and UNIT_SIM=1, so nothing touches this machine's
# /run, /dev or network. Stand-ins play the services outside the unit (log
# sink, heartbeat monitor). Programs that are not built yet are left out, and
# the script says which. Ctrl-C stops the unit.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${UNIT_BUILD_DIR:-$top/build/run}
root=${UNIT_RUN_ROOT:-/tmp/unit-run}

if [ "${1:-}" != "--inside" ]; then
  bash "$top/tools/setup.sh" || { [ "$(id -u)" -ne 0 ] && echo "run: continuing with what is installed"; }
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNIT_BENCH=OFF
  cmake --build "$build" -j "${UNIT_JOBS:-$(nproc)}"
  exec "$top/testsupport/sandbox-run" "$0" --inside
fi

rm -rf "$root"
mkdir -p "$root"
export UNIT_ROOT=$root UNIT_SIM=1
echo "run: run root $UNIT_ROOT"

pids=()
stop() {
  echo "run: stopping"
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  wait || true
}
trap stop INT TERM EXIT

start() { # name, command...
  local name=$1; shift
  if [ ! -x "$1" ]; then
    echo "run: $name is not built, left out"
    return
  fi
  "$@" > "$root/$name.log" 2>&1 &
  pids+=($!)
  echo "run: started $name (pid $!, log $root/$name.log)"
}

find_exe() { find "$build" -type f -name "$1" -perm -u+x 2>/dev/null | head -n 1; }

start fake-logsink "$(find_exe fake-logsink)"
start fake-hbmon "$(find_exe fake-hbmon)"

echo "run: the unit is running; Ctrl-C stops it"
wait
