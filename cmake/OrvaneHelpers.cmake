# Shared compile settings and small helpers for every Orvane target.

add_library(orvane_warnings INTERFACE)
add_library(Orvane::warnings ALIAS orvane_warnings)
target_compile_options(orvane_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${WARNINGS_AS_ERRORS}>:-Werror>)

# The stricter conversion warnings suit the pure layers; Qt's int/qsizetype
# APIs make them noisy in the Qt-facing targets.
add_library(orvane_strict_warnings INTERFACE)
add_library(Orvane::strict_warnings ALIAS orvane_strict_warnings)
target_link_libraries(orvane_strict_warnings INTERFACE orvane_warnings)
target_compile_options(orvane_strict_warnings INTERFACE
  -Wconversion -Wsign-conversion -Wold-style-cast)

add_library(orvane_sanitizers INTERFACE)
if(ENABLE_FUZZING)
  # Everything a fuzzer links is instrumented for coverage and checked.
  target_compile_options(orvane_sanitizers INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(orvane_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(ENABLE_SANITIZERS)
  target_compile_options(orvane_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(orvane_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# The include directory of one source folder: a folder in the build tree
# holding only a link named after the source folder, so "<folder>/x.h"
# resolves there and nothing of any other folder does.
function(orvane_folder_include_dir folder out)
  set(dir ${CMAKE_BINARY_DIR}/layers/${folder})
  if(NOT EXISTS ${dir}/${folder})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# orvane_library(NAME <target> [PURE] SOURCES ... [LIBS ...])
# A static library of one layer. PURE libraries get the strict warning set.
# It exposes the headers of its own folder; those of the layers below come
# with the libraries it links.
function(orvane_library)
  cmake_parse_arguments(ARG "PURE" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  add_library(Orvane::${ARG_NAME} ALIAS ${ARG_NAME})
  target_compile_features(${ARG_NAME} PUBLIC cxx_std_20)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  orvane_folder_include_dir(${folder} include_dir)
  target_include_directories(${ARG_NAME} PUBLIC ${include_dir})
  set_target_properties(${ARG_NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(ARG_PURE)
    set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${ARG_NAME} PRIVATE orvane_strict_warnings)
  else()
    target_link_libraries(${ARG_NAME} PRIVATE orvane_warnings)
  endif()
  target_link_libraries(${ARG_NAME} PUBLIC orvane_sanitizers ${ARG_LIBS})
endfunction()

# orvane_test(NAME <exe> SOURCES ... [LIBS ...])
# One GoogleTest executable per layer; every case is listed by ctest.
function(orvane_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_features(${ARG_NAME} PRIVATE cxx_std_20)
  target_link_libraries(${ARG_NAME} PRIVATE orvane_warnings orvane_sanitizers
    GTest::gtest GTest::gtest_main ${ARG_LIBS})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 ${ARG_PROPERTIES})
endfunction()

# orvane_fuzzer(NAME <exe> SOURCES ... [LIBS ...])
# A libFuzzer target; built only with ENABLE_FUZZING, into bin/fuzz/.
# scripts/run-fuzzers runs every executable found there.
function(orvane_fuzzer)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ENABLE_FUZZING)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_features(${ARG_NAME} PRIVATE cxx_std_20)
  target_compile_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${ARG_NAME} PRIVATE orvane_warnings ${ARG_LIBS})
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${ARG_NAME})
endfunction()
