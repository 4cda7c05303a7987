orvane_benchmark(NAME bench_midi_decode SOURCES bench_midi_decode.cpp LIBS Orvane::midi_core)
