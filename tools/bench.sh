#!/usr/bin/env bash
# Runs every benchmark fully, one after another, in a Release build without
# sanitizers, and prints each one's ratios beside its goal. The benchmarks are
# the build's own list (<build>/benchmarks/<name>: the goal and the full run,
# written by unit_add_benchmark), so a new one is run here without a word in
# this script. The full output of each is kept in <build>/bench-logs/.
#
#   tools/bench.sh [regex: only the benchmarks whose names match]
#
# UNIT_BENCH_BUILD_DIR chooses the build folder (default build/rel),
# UNIT_JOBS the build's parallel jobs. Exits non-zero when a benchmark did not
# run to its end; no figure is judged here. RackdSoak runs for ten minutes,
# HostilePeersProcessTest its 200 rounds of dropped connections.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${UNIT_BENCH_BUILD_DIR:-$top/build/rel}
jobs=${UNIT_JOBS:-$(nproc)}
only=${1:-.}

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# The configure and build output goes to a log of its own, shown when either
# fails.
mkdir -p "$build"
buildlog=$build/bench-build.log
# Everything: a benchmark may run the unit's programs.
if ! { cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DUNIT_SANITIZE=OFF \
         -DUNIT_BENCH=ON && cmake --build "$build" -j "$jobs"; } >"$buildlog" 2>&1; then
  tail -n 30 "$buildlog"
  echo "bench: the Release build failed (whole output: $buildlog)"
  exit 1
fi

logs=$build/bench-logs
mkdir -p "$logs"
# The lines a benchmark states its ratios and goals in: its own summary
# lines, or the counters of Google Benchmark's table.
figures='\bratio\b|\bgoal\b| / [A-Za-z0-9_]+ = |x_[a-z_]+=|x the baseline|_of_goal='

failed=()
for manifest in "$build"/benchmarks/*; do
  name=$(basename "$manifest")
  [[ $name =~ $only ]] || continue
  goal=$(sed -n 's/^goal //p' "$manifest")
  read -r -a run <<<"$(sed -n 's/^run //p' "$manifest")"
  echo "== $name"
  echo "   goal: ${goal:-none stated}"
  status=0
  "${run[@]}" >"$logs/$name.log" 2>&1 || status=$?
  grep -E -- "$figures" "$logs/$name.log" | sed 's/^/   /' || echo "   (no ratio printed: see $logs/$name.log)"
  if [ $status -ne 0 ]; then
    echo "   ended with status $status (see $logs/$name.log)"
    failed+=("$name")
  fi
done

# The endurance tests the suite runs short: every connection of a program
# dropped at once, 200 rounds instead of the suite's 12.
if [[ HostilePeersProcessTest =~ $only ]]; then
  echo "== HostilePeersProcessTest, 200 rounds of dropped connections"
  UNIT_DROP_ROUNDS=200 ctest --test-dir "$build" -R '^HostilePeersProcessTest' --output-on-failure \
    >"$logs/HostilePeersProcessTest.log" 2>&1 || failed+=(HostilePeersProcessTest)
  tail -n 3 "$logs/HostilePeersProcessTest.log" | sed 's/^/   /'
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "bench: did not run to their end: ${failed[*]}"
  exit 1
fi
