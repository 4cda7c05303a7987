# Painting the canvas: the whole picture and its parts.
if(BUILD_APP)
  orvane_benchmark(NAME bench_display SOURCES bench_display.cpp LIBS Orvane::display Qt6::Widgets)
endif()
