#!/usr/bin/env bash
# Sets up, builds and runs every test of the unit's software:
#   1. installs the Debian packages (tools/setup.sh),
#   2. builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
#      and runs the test suite with CTest,
#   3. builds the tests of the multi-threaded parts (messaging core, Logger,
#      streaming; label "threads") with ThreadSanitizer, beside the suite at
#      the lowest priority, and runs them (beside step 5's tests, at the
#      lowest priority),
#   4. when clang is present, builds the fuzz targets (beside the suite, at
#      the lowest priority) and runs each briefly (after step 3's tests),
#   5. builds every program of the unit without the sanitizers (Release,
#      at -O1, in batches as the unit's own builds; beside the suite, at the
#      lowest priority), and runs the tests labelled "release" (hostile
#      peers, stops) a second time against those programs.
# Exits non-zero when anything fails. UNIT_BUILD_DIR, UNIT_TSAN_BUILD_DIR,
# UNIT_FUZZ_BUILD_DIR and UNIT_RELEASE_BUILD_DIR choose the four build
# folders (default build/test, build/tsan, build/fuzz and build/release),
# UNIT_JOBS the parallel jobs, UNIT_SKIP_TSAN=1 leaves out step 3,
# UNIT_SKIP_FUZZ=1 step 4, UNIT_SKIP_RELEASE=1 step 5.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${UNIT_BUILD_DIR:-$top/build/test}
tsan=${UNIT_TSAN_BUILD_DIR:-$top/build/tsan}
fuzz=${UNIT_FUZZ_BUILD_DIR:-$top/build/fuzz}
release=${UNIT_RELEASE_BUILD_DIR:-$top/build/release}
jobs=${UNIT_JOBS:-$(nproc)}
# Each stage's end, in seconds since the start: where a run's time went.
stage() { echo "test: $1 after ${SECONDS} s"; }

bash "$top/tools/setup.sh" || { [ "$(id -u)" -ne 0 ] && echo "test: continuing with what is installed"; }
stage "set-up done"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

# The ThreadSanitizer and fuzz builds start with the main build, at the
# lowest priority: they take the CPU the main build leaves (its configure
# step, its last links) and then the suite's (its process tests mostly
# wait). Each in its own session, so a failed build or suite stops them
# all. Where the kernel groups a session's processes for scheduling
# (autogroup), a process's nice value counts only within its session, so
# the session itself is set to the lowest priority too: without it, each
# background build took as much CPU as the suite.
lowest='echo 19 > /proc/self/autogroup 2>/dev/null || true'
background=()
trap 'for group in "${background[@]}"; do kill -- -"$group" 2>/dev/null || true; done' EXIT

# A background build: its folder, its target, then its configure options;
# its pid goes to $built_pid. Its own process group, so a failed suite stops
# the whole build.
background_build() {
  local dir=$1 target=$2
  shift 2
  mkdir -p "$dir"
  nice -n 19 setsid bash -c "$lowest"'
    cmake -S "$1" -B "$2" "${@:5}" &&
    cmake --build "$2" -j "$3" --target "$4"' "$target-build" "$top" "$dir" "$jobs" "$target" "$@" \
    > "$dir/build.log" 2>&1 &
  built_pid=$!
  background+=("$built_pid")
}

tsanning=0
if [ "${UNIT_SKIP_TSAN:-0}" != 1 ]; then
  tsanning=1
  background_build "$tsan" threads_all "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNIT_TSAN=ON \
    -DUNIT_BENCH=OFF
  tsan_build=$built_pid
else
  echo "test: UNIT_SKIP_TSAN=1, the ThreadSanitizer build not run"
fi

fuzzing=0
if command -v clang++ >/dev/null && [ "${UNIT_SKIP_FUZZ:-0}" != 1 ]; then
  fuzzing=1
  CC=clang CXX=clang++ background_build "$fuzz" fuzz_all "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DUNIT_FUZZ=ON -DUNIT_BENCH=OFF
  fuzz_build=$built_pid
else
  echo "test: clang not found or UNIT_SKIP_FUZZ=1, fuzz targets not run"
fi

releasing=0
if [ "${UNIT_SKIP_RELEASE:-0}" != 1 ]; then
  releasing=1
  # Optimised at -O1, not the unit's -O3: the same code without the
  # sanitizers, in less of the two cores' time. In batches, as the unit's
  # own builds: compiling every source alone takes more than twice the CPU.
  background_build "$release" release_programs "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DUNIT_UNITY=ON \
    -DUNIT_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG"
  release_build=$built_pid
else
  echo "test: UNIT_SKIP_RELEASE=1, the tests against the Release programs not run"
fi

cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNIT_SANITIZE=ON
cmake --build "$build" -j "$jobs"
stage "sanitizer build done"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$top/tools/ubsan.supp}
# Three slots per core: most process tests wait on their programs; a test
# that keeps a core busy takes three (unit_busy_test in
# cmake/UnitTesting.cmake).
slots=$((jobs * 3))
ctest --test-dir "$build" --output-on-failure -j "$slots" -LE 'fuzz|nightly'
stage "suite done"

# Waits for a background build (its pid, its folder, its name) and stops
# the run, with the build's output, when it failed.
await_build() {
  local built=0
  wait "$1" || built=$?
  [ $built -eq 0 ] || { cat "$2/build.log"; echo "test: the $3 did not succeed"; exit $built; }
  tail -n 3 "$2/build.log"
  stage "$3 done"
}

[ $tsanning -eq 1 ] && await_build "$tsan_build" "$tsan" "ThreadSanitizer build"
[ $fuzzing -eq 1 ] && await_build "$fuzz_build" "$fuzz" "fuzz build"

# The ThreadSanitizer tests and the fuzz runs go beside the tests against
# the Release programs, at the lowest priority: those tests mostly wait on
# their programs and each fuzz run lasts its set time, so the two take the
# CPU the pass leaves instead of a stage of their own. GLib's and
# GStreamer's own synchronisation is not instrumented: the suppressions
# name what TSan cannot see there (tools/tsan.supp).
side=""
side_log=$build/side-tests.log
if [ $tsanning -eq 1 ] || [ $fuzzing -eq 1 ]; then
  TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1:suppressions=$top/tools/tsan.supp} \
  nice -n 19 setsid bash -c "$lowest"'
    failed=0
    if [ "$1" = 1 ]; then
      ctest --test-dir "$2" --output-on-failure -j "$5" -L threads || failed=1
    fi
    if [ "$3" = 1 ]; then
      ctest --test-dir "$4" --output-on-failure -j "$5" -L fuzz || failed=1
    fi
    exit $failed' side-tests "$tsanning" "$tsan" "$fuzzing" "$fuzz" "$jobs" > "$side_log" 2>&1 &
  side=$!
  background+=("$side")
fi

if [ $releasing -eq 1 ]; then
  await_build "$release_build" "$release" "Release build"
  # The same test programs, starting the Release build's programs.
  UNIT_PROGRAM_BUILD_DIR=$release ctest --test-dir "$build" --output-on-failure -j "$slots" -L release
  stage "tests against the Release programs done"
fi

if [ -n "$side" ]; then
  sided=0
  wait "$side" || sided=$?
  cat "$side_log"
  [ $sided -eq 0 ] || { echo "test: the ThreadSanitizer or fuzz tests failed"; exit 1; }
  stage "ThreadSanitizer and fuzz tests done"
fi
