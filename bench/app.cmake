# The application's latency harness: MIDI event in, frame at the X server out.
if(BUILD_APP)
  add_executable(bench_app_latency ${CMAKE_CURRENT_SOURCE_DIR}/bench_app_latency.cpp)
  target_compile_features(bench_app_latency PRIVATE cxx_std_20)
  target_link_libraries(bench_app_latency PRIVATE orvane_warnings Orvane::app_shell)
  # Frames are seen as the X server reports the window's damage, on a
  # connection of the harness's own.
  pkg_check_modules(XCB_DAMAGE IMPORTED_TARGET xcb xcb-damage)
  if(XCB_DAMAGE_FOUND)
    target_link_libraries(bench_app_latency PRIVATE PkgConfig::XCB_DAMAGE)
    target_compile_definitions(bench_app_latency PRIVATE ORVANE_HAVE_XCB_DAMAGE)
  endif()
endif()
