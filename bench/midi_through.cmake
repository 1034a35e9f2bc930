# The MIDI input's pass-through against the direct path on JACK, and a burst of 10,000
# events a second through it, with the real window under Xvfb. Run it with:
# cmake --build <build> --target bench_midi_through
if(NOT (TARGET zelbrin AND JACK_FOUND))
  return()
endif()
pkg_check_modules(ZELBRIN_BENCH_X11 IMPORTED_TARGET x11 xtst)
if(NOT ZELBRIN_BENCH_X11_FOUND)
  return()
endif()

add_executable(midi_through midi_through/midi_through.cpp window_bench.cpp)
target_link_libraries(midi_through PRIVATE PkgConfig::ZELBRIN_BENCH_X11 PkgConfig::JACK)
target_include_directories(midi_through PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

add_custom_target(bench_midi_through
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_on_servers.sh $<TARGET_FILE:midi_through> $<TARGET_FILE:zelbrin> 2
  DEPENDS midi_through zelbrin
  USES_TERMINAL)
