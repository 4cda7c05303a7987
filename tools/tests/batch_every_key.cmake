# Streams every (set, bass) pair in every key form and Auto (774,566 lines
# of batch_sweep_lines --every-key) through `orvane-chord --jsonl` into a
# pipe, and checks the SHA-256 of the whole answer, about 390 MB that never
# touch the disk, against the recorded one.
execute_process(COMMAND ${GENERATOR} --every-key OUTPUT_FILE ${WORK}/batch_every_key_input.txt
  RESULT_VARIABLE gen_status)
if(NOT gen_status EQUAL 0)
  message(FATAL_ERROR "generator failed: ${gen_status}")
endif()
execute_process(COMMAND ${TOOL} --jsonl COMMAND sha256sum
  INPUT_FILE ${WORK}/batch_every_key_input.txt
  RESULTS_VARIABLE statuses OUTPUT_VARIABLE digest ERROR_VARIABLE err)
if(NOT statuses STREQUAL "0;0")
  message(FATAL_ERROR "exit statuses ${statuses} (expected 0;0), stderr: ${err}")
endif()
string(SUBSTRING "${digest}" 0 64 actual)
file(STRINGS ${SOURCE}/tests/batch_every_key_expected.sha256 expected LIMIT_COUNT 1)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "the every-key answer hashes to ${actual}, expected ${expected}")
endif()
