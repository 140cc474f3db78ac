# unit_test_program_options(<target>)
#
# A test program's own sources compile at -O0 under the sanitizers (the code
# under test keeps the libraries' -O1): they are a third of the build's
# sources but, at -O1, two thirds of its compile time, and a two-core CI
# machine builds them all. They keep AddressSanitizer but leave out
# UndefinedBehaviorSanitizer, which costs a third of their compile time and
# guards only the tests' own arithmetic: every library and program under
# test keeps both (the program still links both runtimes). Every
# test-adding function calls it.
#
# No test source declares a Q_OBJECT, so no test program runs moc (AUTOMOC
# stays off: two steps a program, a scan and an empty compile); a test that
# declares one turns AUTOMOC on for its own target.
function(unit_test_program_options name)
  # A program of its own keeps its sources apart (a bundle, which compiles
  # them in batches, turns this on again: unit_test_bundle).
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  if(UNIT_SANITIZE)
    target_compile_options(${name} PRIVATE -O0 -fno-sanitize=undefined)
  endif()
endfunction()

# unit_long_test(<name> <seconds>)
#
# A long test: <seconds> is its time on a two-core machine. CTest starts
# tests in descending cost; without a cost file (a fresh CI checkout) it
# would start them in the order declared, and the longest ones, declared
# last, would run alone at the end. The long tests share one lock: each runs
# many sanitized processes or a long CPU-bound loop, and two of them side by
# side on two cores starved each other (audio levels short of their samples,
# timeouts), so they run one after another beside the short ones.
function(unit_long_test name seconds)
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES COST ${seconds} RESOURCE_LOCK unit_long_tests)
  endif()
endfunction()

# unit_busy_test(<program...>)
#
# A test program that keeps about a core busy for its whole run (its CPU
# time, measured on two loaded cores, at least half its wall time): each of
# its CTest entries (its shards too) takes three of CTest's slots.
# tools/test.sh gives CTest three slots per core, since most process tests
# spend their time waiting on their programs (with two, the cores of a
# two-core machine stood idle a third of the suite's time); a busy test
# counts as a whole core, so that two of them and the waiting ones beside
# them cannot starve programs that must keep up with real time (audio
# levels short of their samples, stops late).
function(unit_busy_test)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(program IN LISTS ARGN)
    foreach(test IN LISTS tests)
      if(test MATCHES "^${program}(_[0-9]+of[0-9]+)?$")
        set_tests_properties(${test} PROPERTIES PROCESSORS 3)
      endif()
    endforeach()
  endforeach()
endfunction()

# What every test and benchmark finds in its environment: the build and
# source folders.
set(unit_test_env "UNIT_TEST_BUILD_DIR=${CMAKE_BINARY_DIR};UNIT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# unit_hang_stacks(<out> <timeout>): the start of a test's command that
# prints the stacks of its program and of the processes it started when it
# still runs <timeout> less a minute after its start (a minute for gdb before
# CTest's limit ends it): a hang then says where it waited
# (testsupport/tools/HangStacksMain.cpp).
set(unit_stacks_margin 60)
function(unit_hang_stacks out timeout)
  math(EXPR seconds "${timeout} - ${unit_stacks_margin}")
  set(${out} $<TARGET_FILE:hang-stacks> ${seconds} PARENT_SCOPE)
endfunction()

# unit_run_command(<out> <target> <veth> <sandbox>): the command that runs
# target's program, inside the network sandbox's veth pair (veth true), its
# card-host mode (veth CARD_HOST: the analysis card a host of its own) or its
# loopback (sandbox true), or as it is.
function(unit_run_command out target veth sandbox)
  set(cmd $<TARGET_FILE:${target}>)
  if(veth STREQUAL "CARD_HOST")
    set(cmd ${CMAKE_SOURCE_DIR}/testsupport/sandbox-run --card-host ${cmd})
  elseif(veth)
    set(cmd ${CMAKE_SOURCE_DIR}/testsupport/sandbox-run --veth ${cmd})
  elseif(sandbox)
    set(cmd ${CMAKE_SOURCE_DIR}/testsupport/sandbox-run ${cmd})
  endif()
  set(${out} ${cmd} PARENT_SCOPE)
endfunction()

# unit_test_program_libraries(<target> <main> <libs...>): the libraries and
# the program's main: <main> (a library whose main runs the tests), or
# GoogleTest's when <main> is empty (and the libraries bring none).
function(unit_test_program_libraries name main)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  if(main)
    target_link_libraries(${name} PRIVATE ${main})
  elseif(NOT ARGN MATCHES "GTest::gtest_main")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
endfunction()

# unit_test_bundle(<program> <sources> <libs> <main>)
#
# A test program that holds several tests' sources, compiled in batches of
# eight (each test source costs 4-7 s at -O0, two thirds of it GoogleTest's,
# Qt's and the project's headers, and each sanitized link a few more).
# Created at its first use; each use adds its sources and libraries. Its
# sources share one program and, in a batch, one translation unit: a class
# defined outside an anonymous namespace must be defined once (a header),
# and file-local names must not clash. Sources with their own main, a global
# test environment or a static object whose construction has effects (a
# QApplication, a signal handler, an environment variable) stay in programs
# of their own. <main> is the program's main (empty: GoogleTest's), the same
# for every use: a source written for another main would run without the
# set-up it expects (a configure error).
function(unit_test_bundle program sources libs main)
  if(NOT TARGET ${program})
    add_executable(${program})
    unit_test_program_options(${program})
    set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8 UNIT_TEST_MAIN "${main}")
    unit_test_program_libraries(${program} "${main}")
  endif()
  get_target_property(program_main ${program} UNIT_TEST_MAIN)
  if(NOT "${program_main}" STREQUAL "${main}")
    set(names "${program_main}" "${main}")
    list(TRANSFORM names REPLACE "^$" "GoogleTest's")
    list(JOIN names " and " names)
    message(FATAL_ERROR "The test program ${program} would run under two mains: ${names}")
  endif()
  target_sources(${program} PRIVATE ${sources})
  target_link_libraries(${program} PRIVATE ${libs})
endfunction()

# unit_test_filter(<out> <program> <sources...>)
#
# The GoogleTest filter that selects the suites the sources define (TEST,
# TEST_F, TEST_P, TYPED_TEST, TYPED_TEST_P; an instantiation's prefix and a
# type's index are matched by the patterns), read at configure time and read
# again when a source changes. A source without a suite is a helper of the
# others (a fake peer), but a test without any is a configure error. Two
# sources of one program that define the same suite would make one entry run
# the other's cases: a configure error too.
function(unit_test_filter out program)
  set(patterns "")
  foreach(src IN LISTS ARGN)
    get_filename_component(path ${src} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\(")
    set(suites "")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z0-9_]+).*" "\\1" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
    list(REMOVE_DUPLICATES suites)
    foreach(suite IN LISTS suites)
      get_property(owner GLOBAL PROPERTY unit_suite_${program}_${suite})
      if(owner AND NOT owner STREQUAL path)
        message(FATAL_ERROR "The test suite ${suite} is defined in ${owner} and in ${path}, both in the "
                            "test program ${program}: their tests would run under both entries")
      endif()
      set_property(GLOBAL PROPERTY unit_suite_${program}_${suite} ${path})
      list(APPEND patterns "${suite}.*" "${suite}/*" "*/${suite}.*" "*/${suite}/*")
    endforeach()
  endforeach()
  if(NOT patterns)
    message(FATAL_ERROR "${ARGN}: no test suite found for the test program ${program}")
  endif()
  list(JOIN patterns ":" filter)
  set(${out} ${filter} PARENT_SCOPE)
endfunction()

# A test's time limit is there to end a hang, never to judge speed: on a
# loaded two-core machine (the whole unit's process test and three others
# beside it) a probe program that takes a second alone took up to 57 s, and
# limits of 60 s ended tests that were only slow. No limit below this.
set(unit_min_timeout 300)
function(unit_check_timeout name seconds)
  if(seconds LESS unit_min_timeout)
    message(FATAL_ERROR "${name}: TIMEOUT ${seconds} is below ${unit_min_timeout} s: a time limit only ends a hang")
  endif()
endfunction()

# unit_add_test(<name> SOURCES <files...> LIBS <targets...> [SANDBOX | VETH | CARD_HOST] [LABELS <l...>]
#               [TIMEOUT <s>] [SHARDS <n>] [ENVIRONMENT_MODIFICATION <op...>]
#               [MAIN <library>] [BUNDLE <program>])
#
# One test per class or behaviour, registered as one CTest entry so a
# failure names it. SANDBOX runs the program inside a private network
# namespace that holds the unit's board addresses (testsupport/sandbox-run);
# VETH in the sandbox's veth mode (WebRTC gathers no candidates on a loopback
# interface); CARD_HOST in its card-host mode (the analysis card's programs
# a host of their own, where a test's outcome depends on who a peer is);
# exit status 77 means "skipped" everywhere. SHARDS splits a long
# program's tests into <n> entries <name>_<i>of<n> (GoogleTest's own
# sharding), which CTest runs side by side like any short test.
# ENVIRONMENT_MODIFICATION is CTest's property of that name (e.g. the
# sanitizer options a folder's tests need beside the run's own). Without
# UNIT_TESTS the program is still defined (folders set its properties) but
# neither built by default nor registered. MAIN names a library whose main
# runs the tests (e.g. the front panels' fptestmain: a QApplication, the
# panels' fonts) in place of GoogleTest's.
#
# BUNDLE <program> compiles the sources into the test program <program>,
# shared by a folder's tests (see unit_test_bundle), and the entry <name>
# runs only the suites its own sources define; the folder then sets
# definitions, include folders and dependencies on <program>. Further runs
# of a test's cases (another environment) take its program and arguments
# from unit_test_command.
function(unit_add_test name)
  cmake_parse_arguments(T "SANDBOX;VETH;CARD_HOST" "TIMEOUT;SHARDS;MAIN;BUNDLE"
                        "SOURCES;LIBS;LABELS;ENVIRONMENT_MODIFICATION" ${ARGN})
  if(T_CARD_HOST)
    set(T_VETH CARD_HOST)
  endif()
  set(program ${name})
  set(args "")
  if(T_BUNDLE)
    set(program ${T_BUNDLE})
    unit_test_bundle(${program} "${T_SOURCES}" "${T_LIBS}" "${T_MAIN}")
    unit_test_filter(filter ${program} ${T_SOURCES})
    set(args --gtest_filter=${filter})
  else()
    add_executable(${name} ${T_SOURCES})
    unit_test_program_options(${name})
    unit_test_program_libraries(${name} "${T_MAIN}" ${T_LIBS})
  endif()
  set_property(GLOBAL PROPERTY unit_test_program_${name} ${program})
  set_property(GLOBAL PROPERTY unit_test_args_${name} ${args})
  if(NOT UNIT_TESTS)
    return()
  endif()
  unit_test_command(cmd ${name} "${T_VETH}" "${T_SANDBOX}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${unit_min_timeout})
  endif()
  unit_check_timeout(${name} ${T_TIMEOUT})
  unit_hang_stacks(stacks ${T_TIMEOUT})
  add_dependencies(${program} hang-stacks)
  set(env ${unit_test_env})
  if(NOT T_SHARDS)
    set(tests ${name})
  else()
    set(tests "")
    foreach(shard RANGE 1 ${T_SHARDS})
      list(APPEND tests ${name}_${shard}of${T_SHARDS})
    endforeach()
  endif()
  set(index 0)
  foreach(test IN LISTS tests)
    set(test_env ${env})
    if(T_SHARDS)
      list(APPEND test_env GTEST_TOTAL_SHARDS=${T_SHARDS} GTEST_SHARD_INDEX=${index})
      math(EXPR index "${index} + 1")
    endif()
    add_test(NAME ${test} COMMAND ${stacks} ${cmd})
    set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${T_TIMEOUT}
                         LABELS "unit;${T_LABELS}" ENVIRONMENT "${test_env}")
    if(T_ENVIRONMENT_MODIFICATION)
      set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "${T_ENVIRONMENT_MODIFICATION}")
    endif()
  endforeach()
endfunction()

# unit_test_command(<out> <test> <veth> <sandbox>): the command that runs
# the cases of the test <test> (unit_add_test): its program, with the
# filter that selects its suites when the program is a bundle.
function(unit_test_command out test veth sandbox)
  get_property(program GLOBAL PROPERTY unit_test_program_${test})
  get_property(args GLOBAL PROPERTY unit_test_args_${test})
  unit_run_command(cmd ${program} "${veth}" "${sandbox}")
  set(${out} ${cmd} ${args} PARENT_SCOPE)
endfunction()

# unit_test_programs(<target> <program...>)
#
# A test program that starts the unit's programs by their rows of
# testsupport/UnitProgram.h: builds the programs before it and hands it
# their files as UNIT_PROGRAM_FILES, a list of quoted paths
# (`const std::vector<std::string> files = {UNIT_PROGRAM_FILES};`) in which
# a row finds its program by name.
function(unit_test_programs target)
  set(files "")
  foreach(program IN LISTS ARGN)
    list(APPEND files "\"$<TARGET_FILE:${program}>\"")
  endforeach()
  list(JOIN files "," list)
  target_compile_definitions(${target} PRIVATE "UNIT_PROGRAM_FILES=${list}")
  add_dependencies(${target} ${ARGN})
endfunction()

# unit_release_tests(<test...>)
#
# Tests whose outcome can differ between the sanitizer build and the build
# the unit runs (the allocator's reuse of freed memory, timing, what the
# programs hold): labelled "release". tools/test.sh runs them a second time
# against the programs of a Release build without the sanitizers
# (UNIT_PROGRAM_BUILD_DIR, testsupport/Process.h), which builds the target
# release_programs. Name tests, not shards; call it in the folder that added
# them.
add_custom_target(release_programs)
function(unit_release_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(name IN LISTS ARGN)
    foreach(test IN LISTS tests)
      if(test MATCHES "^${name}(_[0-9]+of[0-9]+)?$")
        set_property(TEST ${test} APPEND PROPERTY LABELS release)
      endif()
    endforeach()
  endforeach()
endfunction()

# unit_thread_tests(<test...>)
#
# Tests of the parts that run several threads (the messaging core, the
# Logger, the streaming publishers): labelled "threads" and built by the
# target threads_all, which the ThreadSanitizer build (UNIT_TSAN) builds and
# runs alone. Name tests, not shards; threads_all builds their programs (a
# bundled test's is its folder's bundle). There they run with GLib's slice
# allocator reduced to malloc (G_SLICE=always-malloc): it hands a block one
# thread freed to another without a call ThreadSanitizer sees, so the two
# threads' uses of it would look like a race (tools/tsan.supp). Their
# programs leave libzmq's own threads unseen (testsupport's
# tsan_libzmq_threads).
add_custom_target(threads_all)
function(unit_thread_tests)
  foreach(test IN LISTS ARGN)
    get_property(program GLOBAL PROPERTY unit_test_program_${test})
    if(NOT program)
      set(program ${test})
    endif()
    add_dependencies(threads_all ${program})
    get_property(unseen TARGET ${program} PROPERTY unit_libzmq_threads_unseen)
    if(UNIT_TSAN AND NOT unseen)
      target_link_libraries(${program} PRIVATE tsan_libzmq_threads)
      set_property(TARGET ${program} PROPERTY unit_libzmq_threads_unseen ON)
    endif()
    if(TEST ${test})
      set_property(TEST ${test} APPEND PROPERTY LABELS threads)
      if(UNIT_TSAN)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "G_SLICE=set:always-malloc")
      endif()
    endif()
  endforeach()
endfunction()

# unit_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> [CORPUS <dir>])
#
# Built only with UNIT_FUZZ; registered as a short CTest run labelled "fuzz".
add_custom_target(fuzz_all)
function(unit_add_fuzzer name)
  if(NOT UNIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  # logger_quiet mutes the Logger before the first input.
  target_link_libraries(${name} PRIVATE ${F_LIBS} logger_quiet)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_all ${name})
  if(NOT F_SECONDS)
    set(F_SECONDS 10)
  endif()
  set(corpus_args)
  if(F_CORPUS)
    set(work ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${work})
    set(corpus_args ${work} ${F_CORPUS})
  endif()
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${F_SECONDS} -timeout=10 -rss_limit_mb=2048 ${corpus_args})
  set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 300)
  add_test(NAME ${name}_quiet COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}>
           -P ${CMAKE_SOURCE_DIR}/cmake/FuzzQuiet.cmake)
  set_tests_properties(${name}_quiet PROPERTIES LABELS "fuzz" TIMEOUT ${unit_min_timeout})
endfunction()

# unit_add_benchmark(<name> SOURCES <files...> LIBS <targets...> [SANDBOX | VETH]
#                    [ARGS <args...>] [QUICK <args...>] [GOAL <text>] [TIMEOUT <s>]
#                    [ENVIRONMENT_MODIFICATION <op...>])
#
# A measurement, built with the tests while UNIT_BENCH is on. So that it never
# rots, CTest runs it once with its shortest setting (ARGS, then QUICK),
# labelled "bench": it must run to its end and print its ratios, and no
# figure of it is judged. Its full run (ARGS alone, inside the network
# sandbox for SANDBOX, on its veth pair for VETH) is written with its GOAL to
# <build>/benchmarks/<name>, one file each, which tools/bench.sh runs in a
# Release build.
function(unit_add_benchmark name)
  if(NOT UNIT_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "SANDBOX;VETH" "TIMEOUT" "SOURCES;LIBS;ARGS;QUICK;GOAL;ENVIRONMENT_MODIFICATION" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  unit_run_command(cmd ${name} "${B_VETH}" "${B_SANDBOX}")
  list(JOIN cmd " " full)
  list(JOIN B_ARGS " " args)
  list(JOIN B_GOAL ";" goal) # a goal's own semicolons
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benchmarks/${name}
       CONTENT "goal ${goal}\nrun ${full} ${args}\n")
  if(NOT UNIT_TESTS)
    return()
  endif()
  if(NOT B_TIMEOUT)
    set(B_TIMEOUT ${unit_min_timeout})
  endif()
  unit_check_timeout(${name} ${B_TIMEOUT})
  unit_hang_stacks(stacks ${B_TIMEOUT})
  add_dependencies(${name} hang-stacks)
  add_test(NAME ${name} COMMAND ${stacks} ${cmd} ${B_ARGS} ${B_QUICK})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${B_TIMEOUT} LABELS "bench"
                       ENVIRONMENT "${unit_test_env}")
  if(B_ENVIRONMENT_MODIFICATION)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${B_ENVIRONMENT_MODIFICATION}")
  endif()
endfunction()
