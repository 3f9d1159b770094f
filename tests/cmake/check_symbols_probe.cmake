# Script mode (cmake -P): runs check_library_symbols.cmake on the probe
# library (symbols_probe.cpp) and checks that it fails, naming every helper
# the probe leaves at global scope and none of those it keeps out of the way.
#
#   cmake -DNM=<nm> -DALLOW_LIST=<file> -DPROBE=<archive> -P check_symbols_probe.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${CMAKE_COMMAND}" -DNM=${NM} -DALLOW_LIST=${ALLOW_LIST} -DLIBRARIES=${PROBE}
          -P "${CMAKE_CURRENT_LIST_DIR}/check_library_symbols.cmake"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a library with helpers at global scope:\n${all}")
endif()

# "<library>: <outermost name>: <symbol>", one line each.
string(REGEX MATCHALL "[^\n]*: [^\n]*: [^\n]*" lines "${all}")
set(reported)
foreach(line IN LISTS lines)
  if(line MATCHES ": ([^:]+): ")
    list(APPEND reported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES reported)
list(SORT reported)
set(expected "ProbeHelper" "g_probeCounter" "operator<< vector" "probeInline" "trimSpaces")
list(SORT expected)
if(NOT reported STREQUAL expected)
  message(FATAL_ERROR "reported: ${reported}\nexpected: ${expected}\n${all}")
endif()
if(NOT all MATCHES "5 external symbols at global scope are not on")
  message(FATAL_ERROR "wrong count of symbols:\n${all}")
endif()
