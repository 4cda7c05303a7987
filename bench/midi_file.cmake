orvane_benchmark(NAME bench_midi_file SOURCES bench_midi_file.cpp LIBS Orvane::midi_core Orvane::update_core)
