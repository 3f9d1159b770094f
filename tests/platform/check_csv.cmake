# Runs kynsim with --out and checks the CSV file of the model's sink.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${KYNSIM} ${MODEL} --plugins ${PLUGINS} --out ${OUT}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}: ${err}")
endif()
file(READ ${OUT}/values.csv csv)
set(expected "time,values[0],values[1]\n0,2,-3\n1,4,-1.5\n2,0.5,0\n")
if(NOT csv STREQUAL expected)
  message(FATAL_ERROR "values.csv:\n${csv}\nexpected:\n${expected}")
endif()
