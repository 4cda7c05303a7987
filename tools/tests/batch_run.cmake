# Streams a fixture of batch lines through `orvane-chord --jsonl` and checks
# the answer line by line, and the exit status (1: the fixture has bad lines).
execute_process(COMMAND ${TOOL} --jsonl
  INPUT_FILE ${SOURCE}/tests/batch_input.txt
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${SOURCE}/tests/batch_expected.jsonl expected)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status} (expected 1), stderr: ${err}")
endif()
if(NOT out STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/batch_actual.jsonl "${out}")
  message(FATAL_ERROR "output differs from batch_expected.jsonl; see ${CMAKE_CURRENT_BINARY_DIR}/batch_actual.jsonl")
endif()
