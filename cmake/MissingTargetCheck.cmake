# A library that is linked but not defined must stop the configure step
# (CMAKE_LINK_LIBRARIES_ONLY_TARGETS in the top CMakeLists.txt), or the
# build fails only at the link and the link graph the layer check reads goes
# silent about it. Configures the tree with one folder left out of the
# top-level list - the measurement library, which the drivers and Cardd
# link - and expects the configure to fail naming that library. The tree is
# not copied: a scratch folder holds links to its entries and an edited copy
# of the top CMakeLists.txt. No test programs are configured (UNIT_TESTS
# off), nothing is compiled:
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P MissingTargetCheck.cmake
cmake_policy(VERSION 3.25)
foreach(var SOURCE_DIR WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "MissingTargetCheck: ${var} is not set")
  endif()
endforeach()
set(left_out Middleware/Common/Utility/Measure)
set(library measure)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/src)
file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^(CMakeLists.txt|build.*|\\..*)$")
    file(CREATE_LINK ${SOURCE_DIR}/${entry} ${WORK_DIR}/src/${entry} SYMBOLIC)
  endif()
endforeach()
file(READ ${SOURCE_DIR}/CMakeLists.txt top)
string(FIND "${top}" "\n  ${left_out}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "MissingTargetCheck: ${left_out} is not in the folder list of the top CMakeLists.txt")
endif()
string(REPLACE "\n  ${left_out}\n" "\n" top "${top}")
file(WRITE ${WORK_DIR}/src/CMakeLists.txt "${top}")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/src -B ${WORK_DIR}/build -DUNIT_TESTS=OFF -DUNIT_BENCH=OFF
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "MissingTargetCheck: the tree without ${left_out} configured; "
                      "a library linked but not defined (${library}) went unnoticed")
endif()
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(NOT flat MATCHES "LINK_LIBRARIES_ONLY_TARGETS enabled, but it links to: ${library} which is not a target")
  message(FATAL_ERROR "MissingTargetCheck: the configure without ${left_out} failed, but not on the "
                      "missing library ${library}:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "MissingTargetCheck: a library linked but not defined stops the configure step")
