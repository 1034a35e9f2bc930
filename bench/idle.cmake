# SPDX-License-Identifier: GPL-3.0-or-later
# What Zelbrin costs sitting idle on JACK (synthesizer chosen, a JACK port chosen) against
# the minimal Qt + RtMidi program of the key latency bench and a bare FluidSynth program,
# alternating in one run under Xvfb: CPU, wake-ups a second and threads, as ratios; and
# the CPU at 1,000 and 10,000 input events a second. Run it with:
#   cmake --build <build> --target bench_idle
# or, for other durations, bench/run_on_servers.sh <build>/bench/idle <zelbrin> \
#   <minimal_keys> <bare_fluidsynth> --rounds N --settle S --idle S --load S
if(NOT (TARGET zelbrin AND RTMIDI_FOUND AND JACK_FOUND AND FLUIDSYNTH_FOUND AND ZELBRIN_BENCH_X11_FOUND))
  return()
endif()

add_window_bench(idle)

add_executable(bare_fluidsynth idle/bare_fluidsynth.cpp)
set_target_properties(bare_fluidsynth PROPERTIES AUTOMOC OFF)
target_link_libraries(bare_fluidsynth PRIVATE PkgConfig::FLUIDSYNTH)

# minimal_keys is built by key_latency.cmake.
add_custom_target(bench_idle
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_on_servers.sh $<TARGET_FILE:idle> $<TARGET_FILE:zelbrin>
          $<TARGET_FILE:minimal_keys> $<TARGET_FILE:bare_fluidsynth> --rounds 3 --settle 5 --idle 15 --load 5
  DEPENDS idle bare_fluidsynth minimal_keys zelbrin
  USES_TERMINAL)
