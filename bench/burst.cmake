# SPDX-License-Identifier: GPL-3.0-or-later
# Bursts of key presses and releases at rising rates into the real window against the
# minimal Qt + RtMidi program of the key latency bench, both on JACK under Xvfb, with
# loss and delay per rate. Run it with: cmake --build <build> --target bench_burst
if(NOT (TARGET zelbrin AND RTMIDI_FOUND AND JACK_FOUND AND ZELBRIN_BENCH_X11_FOUND))
  return()
endif()

add_window_bench(burst)

# minimal_keys is built by key_latency.cmake.
add_custom_target(bench_burst
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_on_servers.sh $<TARGET_FILE:burst> $<TARGET_FILE:zelbrin>
          $<TARGET_FILE:minimal_keys> 2
  DEPENDS burst minimal_keys zelbrin
  USES_TERMINAL)
