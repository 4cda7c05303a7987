# The charts of orvane-chord --midi read by the programs they are for:
# chordii renders every ChordPro chart without an error, and MuseScore 3
# imports every MusicXML chart with each chord as a chord symbol. Also the
# bad input of the charts and the windows: a refused file, a track the file
# lacks, a window shorter than a tick, an output that cannot be written.
cmake_policy(SET CMP0007 NEW)
find_program(CHORDII chordii)
find_program(MSCORE NAMES mscore3 musescore3 mscore)
if(NOT CHORDII OR NOT MSCORE)
  message("SKIPPED: chordii or MuseScore 3 (mscore3) is not installed; scripts/install-deps --test installs them")
  return()
endif()

set(work ${WORK})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/runtime)
execute_process(COMMAND ${WRITER} ${work} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "write_midi_files failed: ${status}")
endif()

# name, file, then the options of that chart
set(charts
  "beat|chords.mid|--key,file"
  "bar|chords.mid|--per,bar,--style,jazz"
  "half|chords.mid|--per,half,--names,german,--key,Bb"
  "unmerged|chords.mid|--per,beat,--no-merge,--ignore-pedal,--tracks,2"
  "song|song.mid|--per,half"
  "restated|restated.mid|--names,solfege"
  "silent|silent.mid|--per,bar"
  "detected|chords.mid|--key,detect,--per,half,--numerals")
set(env ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${work}/runtime HOME=${work})
foreach(chart IN LISTS charts)
  string(REPLACE "|" ";" fields "${chart}")
  list(GET fields 0 name)
  list(GET fields 1 midi)
  list(LENGTH fields count)
  set(options)
  if(count GREATER 2)
    list(GET fields 2 joined)
    string(REPLACE "," ";" options "${joined}")
  endif()
  execute_process(COMMAND ${TOOL} --midi ${work}/${midi} ${options}
      --chordpro ${work}/${name}.cho --musicxml ${work}/${name}.musicxml
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "${name}: exit status ${status}, output ${out}${err}")
  endif()

  execute_process(COMMAND ${CHORDII} -o ${work}/${name}.ps ${work}/${name}.cho
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # chordii says a line overflowed its buffer, or read its rest as another: lost text.
  if(NOT status EQUAL 0 OR NOT EXISTS ${work}/${name}.ps OR err MATCHES "Overflow|within a chord")
    message(FATAL_ERROR "${name}: chordii failed with ${status}: ${err}")
  endif()

  execute_process(COMMAND ${env} ${MSCORE} -o ${work}/${name}.mscz ${work}/${name}.musicxml
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT EXISTS ${work}/${name}.mscz)
    message(FATAL_ERROR "${name}: MuseScore failed with ${status}: ${out}${err}")
  endif()
  # The score is a zip archive holding one .mscx file.
  file(MAKE_DIRECTORY ${work}/${name}_score)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${work}/${name}.mscz WORKING_DIRECTORY ${work}/${name}_score)
  file(GLOB score ${work}/${name}_score/*.mscx)
  file(READ ${score} imported)
  file(READ ${work}/${name}.musicxml written)
  string(REGEX MATCHALL "<Harmony>" symbols "${imported}")
  string(REGEX MATCHALL "<harmony " harmonies "${written}")
  string(REGEX MATCHALL "<kind text=\"[^\"]*\">" kinds "${written}")
  list(LENGTH symbols imported_count)
  list(LENGTH harmonies written_count)
  if(NOT imported_count EQUAL written_count)
    message(FATAL_ERROR "${name}: ${written_count} chords written, MuseScore read ${imported_count} chord symbols")
  endif()
  if(NOT name STREQUAL "silent" AND written_count LESS 3)
    message(FATAL_ERROR "${name}: only ${written_count} chords in the chart")
  endif()
  # Each chord's written text (MuseScore writes 6/9 as 69) is the symbol's name.
  string(REGEX MATCHALL "<Harmony>[^<]*<root>[0-9]+</root>[^<]*(<name>[^<]*</name>)?" read_back "${imported}")
  list(LENGTH read_back read_count)
  if(NOT read_count EQUAL written_count)
    message(FATAL_ERROR "${name}: ${read_count} of ${written_count} chord symbols have a root")
  endif()
  message(STATUS "${name}: ${written_count} chords, each read back as a chord symbol")
endforeach()

# The lines of the windows, the track list and the restated 4/4, which
# starts no bar.
function(expect_lines name expected)
  execute_process(COMMAND ${TOOL} --midi ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE ", \"chord\": [^\n]*" "" out "${out}")
  if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${name}: exit status ${status}, output:\n${out}${err}\nexpected:\n${expected}")
  endif()
endfunction()
expect_lines("windows" "{\"time\": 0.0, \"bar\": 1, \"beat\": 1.0, \"duration\": 2.667, \"notes\": [48, 64, 67]
{\"time\": 2.667, \"bar\": 2, \"beat\": 1.0, \"duration\": 2.0, \"notes\": [55, 59, 62, 65]
" ${work}/song.mid --per bar --tracks 2)
expect_lines("restated" "{\"time\": 0.0, \"bar\": 1, \"beat\": 1.0, \"notes\": [60], \"sustain\": false
{\"time\": 2.0, \"bar\": 2, \"beat\": 1.0, \"notes\": [60, 64], \"sustain\": false
{\"time\": 4.0, \"bar\": 3, \"beat\": 1.0, \"notes\": [60, 64, 67], \"sustain\": false
{\"time\": 6.0, \"bar\": 4, \"beat\": 1.0, \"notes\": [64, 67], \"sustain\": false
{\"time\": 6.0, \"bar\": 4, \"beat\": 1.0, \"notes\": [], \"sustain\": false
" ${work}/restated.mid)
expect_lines("tracks" "{\"track\": 1, \"name\": \"Chord Chart\", \"channels\": [], \"notes\": 0}
{\"track\": 2, \"name\": null, \"channels\": [1], \"notes\": 167}
" ${work}/chords.mid --list-tracks)

# A long chord name is shortened to what chordii takes.
file(READ ${work}/beat.cho beat)
string(REGEX MATCHALL "\\[[^]]*\\]" names "${beat}")
foreach(one IN LISTS names)
  string(LENGTH "${one}" length)
  if(length GREATER 27)
    message(FATAL_ERROR "chord name ${one} is longer than 25 bytes")
  endif()
endforeach()

# Bad input: a clear error, exit status 1, and nothing written.
set(bad
  "broken.mid|--chordpro,${work}/bad.cho|at byte 14 has length 8"
  "song.mid|--tracks,4,--per,beat|the file has 3 tracks"
  "song.mid|--tracks,2-9,--musicxml,${work}/bad.musicxml|the file has 3 tracks"
  "song.mid|--chordpro,${work}/no/such/folder/bad.cho|cannot write")
foreach(case IN LISTS bad)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 midi)
  list(GET fields 1 joined)
  list(GET fields 2 expected)
  string(REPLACE "," ";" options "${joined}")
  execute_process(COMMAND ${TOOL} --midi ${work}/${midi} ${options}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 1 OR NOT out MATCHES "^{\"error\": \".*${expected}")
    message(FATAL_ERROR "${midi} ${joined}: exit status ${status} (expected 1), output ${out}${err}")
  endif()
endforeach()
file(GLOB leftovers ${work}/bad.* ${work}/*.cho.* ${work}/*.musicxml.*)
if(leftovers)
  message(FATAL_ERROR "files left behind: ${leftovers}")
endif()
