orvane_benchmark(NAME bench_midi_manager SOURCES bench_midi_manager.cpp LIBS Orvane::midi_manager)
orvane_benchmark(NAME bench_midi_flood SOURCES bench_midi_flood.cpp LIBS Orvane::midi_manager)
