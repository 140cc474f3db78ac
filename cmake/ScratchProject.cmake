# The start of the rule checks that configure a scratch project (run as
# cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P <check>):
# unit_scratch_project(<check> <body>) stops unless both folders are given,
# empties WORK_DIR and writes WORK_DIR/src/CMakeLists.txt: a project named
# <check> without languages (nothing is compiled) that finds the
# repository's CMake modules, then <body> (best given as a bracket argument,
# so that its ${...} stay for the project).
function(unit_scratch_project check body)
  foreach(var SOURCE_DIR WORK_DIR)
    if(NOT ${var})
      message(FATAL_ERROR "${check}: ${var} is not set")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR}/src)
  file(WRITE ${WORK_DIR}/src/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\nproject(${check} LANGUAGES NONE)\n"
       "list(APPEND CMAKE_MODULE_PATH ${SOURCE_DIR}/cmake)\n${body}")
endfunction()
