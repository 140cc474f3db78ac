# Every outside library comes from Debian 12 packages (tools/setup.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(ZMQ REQUIRED IMPORTED_TARGET libzmq)
pkg_check_modules(CZMQ REQUIRED IMPORTED_TARGET libczmq)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(rapidjson INTERFACE)
target_include_directories(rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})
# Forced first include: RapidJSON's internal checks throw instead of aborting.
target_compile_options(rapidjson INTERFACE
  "SHELL:-include ${CMAKE_SOURCE_DIR}/Middleware/Common/AppLib/Include/RapidJsonConfig.h")
find_package(GTest REQUIRED)
find_package(Qt5 COMPONENTS Widgets Test REQUIRED)
if(UNIT_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    set(UNIT_BENCH OFF)
  endif()
endif()
