# Every outside library comes from Debian 12 packages (tools/setup.sh).
include(UnitPkgModules)
unit_find_pkg_modules()
find_package(Threads REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(rapidjson INTERFACE)
target_include_directories(rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})
# Forced first include: RapidJSON's internal checks throw instead of aborting.
target_compile_options(rapidjson INTERFACE
  "SHELL:-include ${CMAKE_SOURCE_DIR}/Middleware/Common/AppLib/Include/RapidJsonConfig.h")
# The tests need GoogleTest, QtTest and libebur128 (the loudness conformance
# test's reference; no program links it).
if(UNIT_TESTS)
  find_package(GTest REQUIRED)
  find_package(Qt5 COMPONENTS Widgets Test REQUIRED)
  unit_pkg_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
else()
  # The test kits still name the test frameworks; where they are absent, empty
  # stand-ins keep those names resolvable. Nothing built by default uses them.
  find_package(GTest QUIET)
  find_package(Qt5 COMPONENTS Widgets REQUIRED)
  find_package(Qt5Test QUIET)
  unit_pkg_modules(EBUR128 QUIET IMPORTED_TARGET libebur128)
  foreach(name GTest::gtest GTest::gmock GTest::gtest_main Qt5::Test PkgConfig::EBUR128)
    if(NOT TARGET ${name})
      add_library(${name} INTERFACE IMPORTED)
    endif()
  endforeach()
endif()
if(UNIT_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(FATAL_ERROR "UNIT_BENCH needs Google Benchmark (tools/setup.sh installs libbenchmark-dev); "
                        "configure with -DUNIT_BENCH=OFF to build without the benchmarks")
  endif()
endif()
