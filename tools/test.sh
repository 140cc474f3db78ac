#!/usr/bin/env bash
# Sets up, builds and runs every test of the unit's software:
#   1. installs the Debian packages (tools/setup.sh),
#   2. builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
#      and runs the test suite with CTest,
#   3. when clang is present, builds the fuzz targets (beside the suite, at
#      the lowest priority) and runs each briefly.
# Exits non-zero when anything fails. UNIT_BUILD_DIR and UNIT_FUZZ_BUILD_DIR
# choose the two build folders (default build/test and build/fuzz),
# UNIT_JOBS the parallel jobs, UNIT_SKIP_FUZZ=1 leaves out step 3.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${UNIT_BUILD_DIR:-$top/build/test}
fuzz=${UNIT_FUZZ_BUILD_DIR:-$top/build/fuzz}
jobs=${UNIT_JOBS:-$(nproc)}

bash "$top/tools/setup.sh" || { [ "$(id -u)" -ne 0 ] && echo "test: continuing with what is installed"; }

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNIT_SANITIZE=ON
cmake --build "$build" -j "$jobs"

# The fuzz targets build while the suite runs, at the lowest priority: the
# suite's process tests mostly wait, and leave about half of the CPU idle.
fuzzing=0
if command -v clang++ >/dev/null && [ "${UNIT_SKIP_FUZZ:-0}" != 1 ]; then
  fuzzing=1
  mkdir -p "$fuzz"
  # Its own process group, so a failed suite stops the whole build.
  CC=clang CXX=clang++ nice -n 19 setsid bash -c 'cmake -S "$1" -B "$2" "${@:4}" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNIT_FUZZ=ON -DUNIT_BENCH=OFF &&
    cmake --build "$2" -j "$3" --target fuzz_all' fuzz-build "$top" "$fuzz" "$jobs" "${generator[@]}" \
    > "$fuzz/build.log" 2>&1 &
  fuzz_build=$!
  trap 'kill -- -"$fuzz_build" 2>/dev/null || true' EXIT
else
  echo "test: clang not found or UNIT_SKIP_FUZZ=1, fuzz targets not run"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$top/tools/ubsan.supp}
ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE 'fuzz|nightly'

if [ $fuzzing -eq 1 ]; then
  built=0
  wait "$fuzz_build" || built=$?
  trap - EXIT
  cat "$fuzz/build.log"
  [ $built -eq 0 ] || { echo "test: the fuzz targets did not build"; exit $built; }
  ctest --test-dir "$fuzz" --output-on-failure -j "$jobs" -L fuzz
fi
