orvane_benchmark(NAME bench_chord_batch SOURCES bench_chord_batch.cpp LIBS Orvane::engine)
# The whole sweep's lines come from the generator the sweep tests use.
if(TARGET batch_sweep_lines AND TARGET bench_chord_batch)
  add_dependencies(bench_chord_batch batch_sweep_lines)
endif()
