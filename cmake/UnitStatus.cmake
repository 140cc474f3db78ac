# One status line per optional part of the build: what is in, what is left
# out, and why, so that nothing is skipped without a word.
#
# unit_status(<title> <option> <why when ON> <why when OFF>)
function(unit_status title option why_on why_off)
  if(${option})
    message(STATUS "${title} (${option}): ON (${why_on})")
  else()
    message(STATUS "${title} (${option}): OFF (${why_off})")
  endif()
endfunction()

unit_status("Tests" UNIT_TESTS
  "test programs built and registered with CTest; the rule checks run with them"
  "programs only: test programs, kits and fakes left out of the default build, none registered")
unit_status("Sanitizers" UNIT_SANITIZE
  "AddressSanitizer and UndefinedBehaviorSanitizer on every target, -O1"
  "tools/test.sh turns them on for the test build")
unit_status("ThreadSanitizer" UNIT_TSAN
  "every target instrumented; the target threads_all builds the multi-threaded parts' tests"
  "tools/test.sh runs it in a build folder of its own")
unit_status("Fuzzing" UNIT_FUZZ
  "libFuzzer targets built by fuzz_all and registered with the label fuzz"
  "needs clang; tools/test.sh runs it in a build folder of its own")
if(UNIT_BENCH)
  set(bench_why "Google Benchmark ${benchmark_VERSION}: each benchmark built and run once at its shortest setting by CTest, label bench")
else()
  set(bench_why "the Google Benchmark programs are not built")
endif()
unit_status("Benchmarks" UNIT_BENCH "${bench_why}" "${bench_why}")
unit_status("Front-panel test input" UNIT_FP_TEST_INPUT
  "page and tap commands on standard input; the process tests that touch the screen are registered"
  "the panels have no test input hook; the process tests that touch the screen are not registered")
if(CMAKE_CROSSCOMPILING)
  message(STATUS "Cross-build: ON (${CMAKE_SYSTEM_PROCESSOR} through ${CMAKE_TOOLCHAIN_FILE}; "
                 "the front-panel images are drawn on the board)")
else()
  message(STATUS "Cross-build: OFF (native ${CMAKE_HOST_SYSTEM_PROCESSOR}; "
                 "tools/cross-build.sh builds the boards' armhf and arm64 programs)")
endif()
