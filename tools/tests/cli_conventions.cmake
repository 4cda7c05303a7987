# The command-line conventions of the programs, run for real: --help and
# --version on standard output with status 0, an unknown option a usage
# error with status 2, a failed write status 1 with a message, key names as
# the key menu shows them in every mode, and an overlong --jsonl line
# answered with an error without holding the line in memory, and an update
# check that does not carry the chord tables.
#
# -DCHORD=orvane-chord [-DUPDATE_CHECK=orvane-update-check] [-DORVANE=orvane]
# -DSOURCE=tools folder -DWORK=scratch folder [-DMEMORY_LIMIT_KB=n]
# [-DHEADLESS=ON: a build without Qt, so without pictures, listening or window]

set(failures 0)

# check(<name> STATUS <n> [OUT <regex>] [ERR <regex>] [INPUT <file>] [OUTPUT <file>] COMMAND ...)
function(check name)
  cmake_parse_arguments(ARG "" "STATUS;OUT;ERR;INPUT;OUTPUT" "COMMAND" ${ARGN})
  set(redirect)
  if(ARG_INPUT)
    list(APPEND redirect INPUT_FILE ${ARG_INPUT})
  endif()
  if(ARG_OUTPUT)
    list(APPEND redirect OUTPUT_FILE ${ARG_OUTPUT})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
      --unset=QT_QPA_PLATFORM ${ARG_COMMAND}
    ${redirect} TIMEOUT 60
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(problem)
  if(NOT "${status}" STREQUAL "${ARG_STATUS}")
    string(APPEND problem " status ${status} (expected ${ARG_STATUS});")
  endif()
  if(DEFINED ARG_OUT AND NOT out MATCHES "${ARG_OUT}")
    string(SUBSTRING "${out}" 0 300 shown)
    string(APPEND problem " stdout \"${shown}\" does not match \"${ARG_OUT}\";")
  endif()
  if(DEFINED ARG_ERR AND NOT err MATCHES "${ARG_ERR}")
    string(SUBSTRING "${err}" 0 300 shown)
    string(APPEND problem " stderr \"${shown}\" does not match \"${ARG_ERR}\";")
  endif()
  if(problem)
    message(SEND_ERROR "${name}:${problem}")
  endif()
endfunction()

set(version "[0-9]+\\.[0-9]+\\.[0-9]+")
file(MAKE_DIRECTORY ${WORK})

# orvane-chord
check("chord --help" STATUS 0 OUT "^usage: orvane-chord .*--help.*E♭ major" ERR "^$" COMMAND ${CHORD} --help)
check("chord -h" STATUS 0 OUT "^usage: orvane-chord" COMMAND ${CHORD} C3 -h)
check("chord --version" STATUS 0 OUT "^orvane-chord ${version}\n$" ERR "^$" COMMAND ${CHORD} --version)
foreach(arguments "-x" "--bogus;C3" "C3;-q" "--jsonl;--strict" "--svg;${WORK}/x.svg;-z;C3" "--listen;--quiet")
  check("chord ${arguments}" STATUS 2 OUT "^$" ERR "unknown option \".*\"\nusage: orvane-chord"
    COMMAND ${CHORD} ${arguments})
endforeach()
check("chord menu key" STATUS 0 OUT "^{\"symbol\":\"Cmaj\".*\"spelled\":\\[\"C\",\"E\",\"G\"\\]"
  COMMAND ${CHORD} --key "E♭ major" C3 E3 G3)
foreach(key "Auto" "-" "A minor" "F♯ minor" "Key: Auto")
  check("chord --key ${key}" STATUS 0 OUT "^{\"symbol\":\"Cmaj\"" COMMAND ${CHORD} --key ${key} C3 E3 G3)
  if(NOT HEADLESS)
    check("chord --svg --key ${key}" STATUS 0 COMMAND ${CHORD} --svg ${WORK}/key.svg --key ${key} C3 E3 G3)
    # Listening needs a sequencer, so only the command line is judged here.
    execute_process(COMMAND ${CHORD} --listen --key ${key} TIMEOUT 2 RESULT_VARIABLE status
      OUTPUT_QUIET ERROR_VARIABLE err)
    if("${status}" STREQUAL "2")
      message(SEND_ERROR "chord --listen --key ${key}: refused as a usage error: ${err}")
    endif()
  endif()
endforeach()
check("chord unknown key echoes UTF-8" STATUS 1 OUT "unknown key \\\\\"E♭ mnor\\\\\"" COMMAND ${CHORD} --key "E♭ mnor" C3)
if(NOT HEADLESS)
  check("chord --png unknown key" STATUS 2 ERR "unknown key \"E♭ mnor\"" COMMAND ${CHORD} --png ${WORK}/k.png --key "E♭ mnor" C3)
  check("chord --listen unknown key" STATUS 2 ERR "unknown key \"E♭ mnor\"" COMMAND ${CHORD} --listen --key "E♭ mnor")
  # A picture needs no runtime folder and warns about none.
  check("chord --png without XDG_RUNTIME_DIR" STATUS 0 ERR "^$"
    COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_RUNTIME_DIR ${CHORD} --png ${WORK}/r.png C3 E3 G3)
  # The modes' helper lives in lib/orvane/, off the PATH, and run by hand
  # says what it is under its own name.
  get_filename_component(chord_folder ${CHORD} DIRECTORY)
  set(chord_modes ${chord_folder}/../lib/orvane/orvane-chord-modes)
  check("chord-modes --help" STATUS 0 OUT "^orvane-chord-modes is a helper of orvane-chord" ERR "^$"
    COMMAND ${chord_modes} --help)
  check("chord-modes by hand" STATUS 2 ERR "^orvane-chord-modes: not started by orvane-chord\n"
    COMMAND ${chord_modes} --png ${WORK}/m.png C3)
endif()

# Write errors.
check("chord one-shot to a full disk" STATUS 1 ERR "cannot write to standard output" OUTPUT /dev/full
  COMMAND ${CHORD} C3 E3 G3)
check("chord --jsonl to a full disk" STATUS 1 ERR "cannot write to standard output" OUTPUT /dev/full
  INPUT ${SOURCE}/tests/batch_input.txt COMMAND ${CHORD} --jsonl)
check("chord --help to a full disk" STATUS 1 OUTPUT /dev/full COMMAND ${CHORD} --help)
if(NOT HEADLESS)
  check("chord --svg to a full disk" STATUS 1 ERR "could not write \"/dev/full\"" COMMAND ${CHORD} --svg /dev/full C3 E3)
  check("chord --png to a full disk" STATUS 1 ERR "could not write \"/dev/full\"" COMMAND ${CHORD} --png /dev/full C3 E3)
endif()

# A line of 64 MiB between two good ones: an error object for it alone.
set(long ${WORK}/long_line.txt)
execute_process(COMMAND sh -c "printf -- '- E3\\n- '; head -c 67108864 /dev/zero | tr '\\\\0' C; printf '\\n- C3 E3 G3\\n'"
  OUTPUT_FILE ${long} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot write ${long}")
endif()
set(batch ${CHORD} --jsonl)
if(MEMORY_LIMIT_KB)
  # Far less than the line: the line is never held.
  set(batch sh -c "ulimit -d ${MEMORY_LIMIT_KB} && exec \"$0\" --jsonl" ${CHORD})
endif()
check("chord --jsonl overlong line" STATUS 1
  OUT "^{\"symbol\":\"E\"[^\n]*\n{\"error\":\"line longer than 1048576 bytes\"}\n{\"symbol\":\"Cmaj\"[^\n]*\n$"
  INPUT ${long} COMMAND ${batch})
file(REMOVE ${long})

# orvane-update-check: its network behaviour is tested with the HTTPS server.
# The update check links none of the chord tables (about 10 MB): the
# program itself is a few megabytes with its debugging information.
if(UPDATE_CHECK AND MEMORY_LIMIT_KB)
  file(SIZE ${UPDATE_CHECK} update_check_size)
  if(update_check_size GREATER 6291456)
    message(SEND_ERROR "orvane-update-check is ${update_check_size} bytes: it links the chord tables")
  endif()
endif()
if(UPDATE_CHECK)
  check("update-check --help" STATUS 0 OUT "^usage: orvane-update-check" ERR "^$" COMMAND ${UPDATE_CHECK} --help)
  check("update-check --version" STATUS 0 OUT "^orvane-update-check ${version}\n$" COMMAND ${UPDATE_CHECK} --version)
  check("update-check -x" STATUS 2 OUT "^$" ERR "^usage: orvane-update-check" COMMAND ${UPDATE_CHECK} -x)
endif()

# orvane: all of this without a display.
if(ORVANE)
  check("orvane --help" STATUS 0 OUT "^usage: orvane .*--version" ERR "^$" COMMAND ${ORVANE} --help)
  check("orvane --version" STATUS 0 OUT "^orvane ${version}\n$" ERR "^$" COMMAND ${ORVANE} --version)
  check("orvane --version to a full disk" STATUS 1 OUTPUT /dev/full COMMAND ${ORVANE} --version)
  if(NOT HEADLESS)
    foreach(arguments "-x" "--bogus" "-platform;offscreen;--verbose")
      check("orvane ${arguments}" STATUS 2 OUT "^$" ERR "unknown option \".*\"\nusage: orvane" COMMAND ${ORVANE} ${arguments})
    endforeach()
  endif()
endif()
