# SPDX-License-Identifier: GPL-3.0-or-later
# The MIDI input's pass-through against the direct path on JACK, and a burst of 10,000
# events a second through it, with the real window under Xvfb. Run it with:
# cmake --build <build> --target bench_midi_through
if(NOT (TARGET zelbrin AND JACK_FOUND AND ZELBRIN_BENCH_X11_FOUND))
  return()
endif()

add_window_bench(midi_through)

add_custom_target(bench_midi_through
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_on_servers.sh $<TARGET_FILE:midi_through> $<TARGET_FILE:zelbrin> 2
  DEPENDS midi_through zelbrin
  USES_TERMINAL)
