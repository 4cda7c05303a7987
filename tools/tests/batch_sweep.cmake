# Streams the generated sweep batch through `orvane-chord --jsonl` and checks
# the SHA-256 of the whole answer against the recorded one, and the exit
# status (1: the batch has bad lines).
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${WORK}/batch_sweep_input.txt RESULT_VARIABLE gen_status)
if(NOT gen_status EQUAL 0)
  message(FATAL_ERROR "generator failed: ${gen_status}")
endif()
execute_process(COMMAND ${TOOL} --jsonl
  INPUT_FILE ${WORK}/batch_sweep_input.txt OUTPUT_FILE ${WORK}/batch_sweep_actual.jsonl
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status} (expected 1), stderr: ${err}")
endif()
file(SHA256 ${WORK}/batch_sweep_actual.jsonl actual)
file(STRINGS ${SOURCE}/tests/batch_sweep_expected.sha256 expected LIMIT_COUNT 1)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "sweep answer hashes to ${actual}, expected ${expected}; "
    "see ${WORK}/batch_sweep_actual.jsonl")
endif()
