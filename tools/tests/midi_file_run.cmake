# Writes two MIDI files and reads them with `orvane-chord --midi`: the song's
# timeline is compared line by line with midi_expected.jsonl (exit status 0),
# the broken file gives one error line (exit status 1).
set(work ${CMAKE_CURRENT_BINARY_DIR}/midi_file_run)
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${WRITER} ${work} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "write_midi_files failed: ${status}")
endif()

execute_process(COMMAND ${TOOL} --midi ${work}/song.mid --key F
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${SOURCE}/tests/midi_expected.jsonl expected)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status} (expected 0), stderr: ${err}")
endif()
if(NOT out STREQUAL expected)
  file(WRITE ${work}/midi_actual.jsonl "${out}")
  message(FATAL_ERROR "output differs from midi_expected.jsonl; see ${work}/midi_actual.jsonl")
endif()

execute_process(COMMAND ${TOOL} --midi ${work}/broken.mid
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "{\"error\": \"chunk \\\"MTrk\\\" at byte 14 has length 8, beyond the end of the file at byte 28\"}\n")
if(NOT status EQUAL 1 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "broken file: exit status ${status} (expected 1), output: ${out}")
endif()
