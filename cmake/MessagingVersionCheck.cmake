# The configure accepts libzmq and CZMQ only in the versions the unit was
# tested with (UnitPkgModules.cmake): a tiny project finds them through
# pkg-config from module files that claim a table of versions, and must
# configure or stop, naming the library and why. No compiler is involved:
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P MessagingVersionCheck.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ScratchProject.cmake)
unit_scratch_project(MessagingVersionCheck [=[
include(UnitPkgModules)
find_package(PkgConfig REQUIRED)
unit_find_messaging_modules()
]=])

# libzmq's version, CZMQ's, and what the configure must say: "ok" or a text
# its refusal holds.
set(cases
  "4.3.4|4.2.1|ok"
  "4.3.5|4.2.1|ok"
  "4.3.3|4.2.1|the unit needs libzmq 4.3.4 or later, below 4.4"
  "4.4.0|4.2.1|ZMQ_XPUB_VERBOSER"
  "4.3.4|4.2.0|the unit needs libczmq 4.2.1 or later, below 4.3"
  "4.3.4|4.3.0|its exit handler ends the context")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 zmq)
  list(GET fields 1 czmq)
  list(GET fields 2 expected)
  set(modules ${WORK_DIR}/pc-${zmq}-${czmq})
  file(WRITE ${modules}/libzmq.pc "Name: libzmq\nDescription: claimed\nVersion: ${zmq}\nLibs:\nCflags:\n")
  file(WRITE ${modules}/libczmq.pc "Name: libczmq\nDescription: claimed\nVersion: ${czmq}\nLibs:\nCflags:\n")
  file(REMOVE_RECURSE ${WORK_DIR}/build)
  # Only the claimed modules: no folder of the machine's own.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${modules} PKG_CONFIG_PATH=
                          ${CMAKE_COMMAND} -S ${WORK_DIR}/src -B ${WORK_DIR}/build
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}") # CMake wraps its messages
  if(expected STREQUAL "ok")
    if(NOT status EQUAL 0)
      string(APPEND failures "libzmq ${zmq}, CZMQ ${czmq}: refused, expected to configure:\n${output}\n")
    endif()
  elseif(status EQUAL 0)
    string(APPEND failures "libzmq ${zmq}, CZMQ ${czmq}: configured, expected a refusal\n")
  else()
    string(FIND "${flat}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "libzmq ${zmq}, CZMQ ${czmq}: refused without \"${expected}\":\n${output}\n")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "MessagingVersionCheck:\n${failures}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
list(LENGTH cases count)
message(STATUS "MessagingVersionCheck: ${count} version pairs configured or refused as expected")
