# Runs kynsim on MODEL (with the options in EXTRA, if any) and checks its
# exit status and a pattern in stderr.
execute_process(COMMAND ${KYNSIM} ${MODEL} --plugins ${PLUGINS} ${EXTRA}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL EXPECT_STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_STATUS}\nstdout: ${out}\nstderr: ${err}")
endif()
if(NOT err MATCHES "${EXPECT_ERROR}")
  message(FATAL_ERROR "stderr does not match '${EXPECT_ERROR}':\n${err}")
endif()
