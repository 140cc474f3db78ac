# cmake -DFUZZER=<fuzz target> -P FuzzQuiet.cmake
#
# Runs the fuzz target over a few hundred generated inputs and fails when any
# log line reached its output: fuzz targets run with the Logger muted.
execute_process(COMMAND ${FUZZER} -runs=500 -seed=1 OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} ended with ${rc}")
endif()
string(REGEX MATCH "[0-9]+\\|[^|\n]*\\|(CRITICAL|ERROR|WARN|INFO|DEBUG)\\|[^\n]*" line "${out}${err}")
if(line)
  message(FATAL_ERROR "${FUZZER} logged: ${line}")
endif()
