# Runs `orvane-chord` once for each line of oneshot_cases.txt (the line is
# the argument list) and checks the exit status and the answer of every case
# against oneshot_expected.txt.
file(STRINGS ${SOURCE}/tests/oneshot_cases.txt cases)
set(actual "")
foreach(case IN LISTS cases)
  separate_arguments(arguments UNIX_COMMAND "${case}")
  execute_process(COMMAND ${TOOL} ${arguments} RESULT_VARIABLE status OUTPUT_VARIABLE out)
  string(APPEND actual "${case} => ${status}\n${out}")
endforeach()
file(READ ${SOURCE}/tests/oneshot_expected.txt expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${WORK}/oneshot_actual.txt "${actual}")
  message(FATAL_ERROR "one-shot answers differ from oneshot_expected.txt; see ${WORK}/oneshot_actual.txt")
endif()
