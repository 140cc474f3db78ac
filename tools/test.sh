#!/usr/bin/env bash
# Sets up, builds and runs every test of the unit's software:
#   1. installs the Debian packages (tools/setup.sh),
#   2. builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
#      and runs the test suite with CTest,
#   3. when clang is present, builds the fuzz targets and runs each briefly.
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

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$top/tools/ubsan.supp}
ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE 'fuzz|nightly'

if command -v clang++ >/dev/null && [ "${UNIT_SKIP_FUZZ:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$fuzz" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNIT_FUZZ=ON -DUNIT_BENCH=OFF
  cmake --build "$fuzz" -j "$jobs" --target fuzz_all
  ctest --test-dir "$fuzz" --output-on-failure -j "$jobs" -L fuzz
else
  echo "test: clang not found, fuzz targets not run"
fi
