# A second configure of a fresh build folder must leave every command as the
# first made it, or a rerun builds again every object whose command changed.
# Configures a tiny project that takes the build's pkg-config modules
# (UnitPkgModules.cmake), one object per module, twice in a fresh folder and
# compares the objects' flags in the generated build files. Cheap enough for every test run:
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P ReconfigureCheck.cmake
cmake_policy(VERSION 3.25)
foreach(var SOURCE_DIR WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "ReconfigureCheck: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/src)
file(WRITE ${WORK_DIR}/src/use.cpp "int unit_reconfigure_check();\n")
file(WRITE ${WORK_DIR}/src/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(ReconfigureCheck LANGUAGES CXX)
list(APPEND CMAKE_MODULE_PATH ${SOURCE_DIR}/cmake)
include(UnitPkgModules)
unit_find_pkg_modules()
foreach(module IN LISTS UNIT_PKG_TARGETS)
  add_library(uses_\${module} OBJECT use.cpp)
  target_link_libraries(uses_\${module} PRIVATE PkgConfig::\${module})
endforeach()
")

foreach(pass first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/src -B ${WORK_DIR}/build -G Ninja
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ReconfigureCheck: the ${pass} configure failed:\n${output}")
  endif()
  # What decides whether an object is built again: its flags, include
  # folders and definitions (the rules' commands stay).
  file(STRINGS ${WORK_DIR}/build/build.ninja ${pass} REGEX "^  (DEFINES|FLAGS|INCLUDES) = ")
endforeach()

if(NOT first STREQUAL second)
  set(changed "")
  foreach(line IN LISTS second)
    if(NOT line IN_LIST first)
      string(APPEND changed "  ${line}\n")
    endif()
  endforeach()
  message(FATAL_ERROR "ReconfigureCheck: the second configure changed the build's commands:\n${changed}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "ReconfigureCheck: a second configure changes no command")
