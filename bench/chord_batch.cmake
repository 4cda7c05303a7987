orvane_benchmark(NAME bench_chord_batch SOURCES bench_chord_batch.cpp LIBS Orvane::engine)
