orvane_benchmark(NAME bench_midi_manager SOURCES bench_midi_manager.cpp LIBS Orvane::midi_manager)
orvane_benchmark(NAME bench_midi_flood SOURCES bench_midi_flood.cpp LIBS Orvane::midi_manager)
if(TARGET Orvane::qt_main_queue)
  orvane_benchmark(NAME bench_midi_flood_qt SOURCES bench_midi_flood.cpp
    LIBS Orvane::midi_manager Orvane::qt_main_queue Qt6::Core)
  target_compile_definitions(bench_midi_flood_qt PRIVATE ORVANE_FLOOD_QT)
endif()
