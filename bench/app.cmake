# The application's latency harness: MIDI event in, canvas painted out.
if(BUILD_APP)
  add_executable(bench_app_latency ${CMAKE_CURRENT_SOURCE_DIR}/bench_app_latency.cpp)
  target_compile_features(bench_app_latency PRIVATE cxx_std_20)
  target_link_libraries(bench_app_latency PRIVATE orvane_warnings Orvane::app_shell)
endif()
