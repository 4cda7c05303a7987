orvane_benchmark(NAME bench_engine SOURCES bench_engine.cpp
  LIBS Orvane::engine Orvane::spelling Orvane::chord_cli)
