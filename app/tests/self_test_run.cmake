# Runs `orvane --self-test` and checks its whole output and exit status.
execute_process(COMMAND ${ORVANE} --self-test
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, stdout: ${out} stderr: ${err}")
endif()
if(NOT out STREQUAL "Chord engine self-test passed\n")
  message(FATAL_ERROR "unexpected stdout: [${out}]")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "unexpected stderr: [${err}]")
endif()
