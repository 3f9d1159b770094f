# Runs kynsim on MODEL with its results going to a full device, /dev/full:
# standard output (MODE stdout) or the sink's CSV file through a link in the
# --out folder (MODE csv). The lost results must end the run with status 1
# and a message naming what could not be written.
if(NOT EXISTS /dev/full)
  message("skipped: no /dev/full")
  return()
endif()
if(MODE STREQUAL "stdout")
  execute_process(COMMAND ${KYNSIM} ${MODEL} --plugins ${PLUGINS}
    RESULT_VARIABLE status OUTPUT_FILE /dev/full ERROR_VARIABLE err)
  set(expected "kynsim: cannot write the results to standard output")
else()
  file(REMOVE_RECURSE ${OUT})
  file(MAKE_DIRECTORY ${OUT})
  file(CREATE_LINK /dev/full ${OUT}/values.csv SYMBOLIC)
  execute_process(COMMAND ${KYNSIM} ${MODEL} --plugins ${PLUGINS} --out ${OUT}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  file(REMOVE_RECURSE ${OUT})
  set(expected "kynsim: cannot write ${OUT}/values.csv")
endif()
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, expected 1\nstderr: ${err}")
endif()
string(FIND "${err}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr lacks '${expected}':\n${err}")
endif()
