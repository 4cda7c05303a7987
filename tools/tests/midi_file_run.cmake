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

# What is not a regular file is refused by name at once: a FIFO no one
# writes to, a link to an endless device, a directory.
file(REMOVE ${work}/fifo.mid ${work}/zero.mid)
execute_process(COMMAND mkfifo ${work}/fifo.mid RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mkfifo failed: ${status}")
endif()
file(CREATE_LINK /dev/zero ${work}/zero.mid SYMBOLIC)
# The track list, the windows and the charts open the file the same way.
foreach(case "fifo.mid|a FIFO (named pipe)" "zero.mid|a character device" ".|a directory")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 kind)
  foreach(mode "--key;C" "--list-tracks" "--per;beat" "--chordpro;-" "--musicxml;${work}/refused.musicxml")
    execute_process(COMMAND ${TOOL} --midi ${work}/${name} ${mode} TIMEOUT 10
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(expected "{\"error\": \"cannot open ${work}/${name}: ${kind}, not a regular file\"}\n")
    if(NOT status EQUAL 1 OR NOT out STREQUAL expected)
      message(FATAL_ERROR "${name} ${mode}: exit status ${status} (expected 1), output: ${out}")
    endif()
  endforeach()
endforeach()
if(EXISTS ${work}/refused.musicxml)
  message(FATAL_ERROR "a refused file left a chart behind")
endif()

# A read error on standard input is a failure with a message.
execute_process(COMMAND ${TOOL} --jsonl INPUT_FILE ${work} TIMEOUT 10
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "cannot read standard input: Is a directory")
  message(FATAL_ERROR "--jsonl from a directory: exit status ${status} (expected 1), stderr: ${err}")
endif()
