# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the real window against the minimal Qt + RtMidi program of the key latency
# bench: the window mapped after exec, the built-in synthesizer's first note after that,
# the notes played once it sounds, and the memory. Run it with:
#   cmake --build <build> --target bench_startup
if(NOT (TARGET zelbrin AND RTMIDI_FOUND AND JACK_FOUND AND ZELBRIN_BENCH_X11_FOUND))
  return()
endif()

add_window_bench(startup)

# minimal_keys is built by key_latency.cmake. The dummy driver runs without playback
# ports, so the bench's are the ones the synthesizer's sound goes to.
add_custom_target(bench_startup
  COMMAND ${CMAKE_COMMAND} -E env E2E_DUMMY_FLAGS=-P0
          ${CMAKE_CURRENT_SOURCE_DIR}/run_on_servers.sh $<TARGET_FILE:startup> $<TARGET_FILE:zelbrin>
          $<TARGET_FILE:minimal_keys> 7 30
  DEPENDS startup minimal_keys zelbrin
  USES_TERMINAL)
