# A second configure of a fresh build folder must leave every command as the
# first made it, or a rerun builds again every object whose command changed.
# Configures a tiny project that takes the build's pkg-config modules
# (UnitPkgModules.cmake) twice in a fresh folder and compares what their
# imported targets give every object that uses them: compile options,
# include folders, definitions. No compiler is involved: cheap enough for
# every test run:
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P ReconfigureCheck.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ScratchProject.cmake)
unit_scratch_project(ReconfigureCheck [=[
include(UnitPkgModules)
unit_find_pkg_modules()
set(flags "")
foreach(module IN LISTS UNIT_PKG_TARGETS)
  foreach(property INTERFACE_COMPILE_OPTIONS INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value PkgConfig::${module} ${property})
    if(NOT value)
      set(value "")
    endif()
    string(APPEND flags "${module} ${property} ${value}\n")
  endforeach()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/flags.txt "${flags}")
]=])

foreach(pass first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/src -B ${WORK_DIR}/build
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ReconfigureCheck: the ${pass} configure failed:\n${output}")
  endif()
  file(STRINGS ${WORK_DIR}/build/flags.txt ${pass})
endforeach()

if(NOT first STREQUAL second)
  set(changed "")
  foreach(line IN LISTS second)
    if(NOT line IN_LIST first)
      string(APPEND changed "  ${line}\n")
    endif()
  endforeach()
  message(FATAL_ERROR "ReconfigureCheck: the second configure changed what the modules give:\n${changed}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "ReconfigureCheck: a second configure changes no command")
