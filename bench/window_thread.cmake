# SPDX-License-Identifier: GPL-3.0-or-later
# What the window's thread spends on MIDI input at 1,000 and 10,000 events a second and on
# 500 ports registered by another client, with the real window under Xvfb on JACK. Run
# it with: cmake --build <build> --target bench_window_thread
# (ZELBRIN_BENCH_COMPARE: more programs to measure beside this build's, ;-separated.)
if(NOT (TARGET zelbrin AND JACK_FOUND AND ZELBRIN_BENCH_X11_FOUND))
  return()
endif()

add_window_bench(window_thread)

add_custom_target(bench_window_thread
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_on_servers.sh $<TARGET_FILE:window_thread> 3
          ${ZELBRIN_BENCH_COMPARE} $<TARGET_FILE:zelbrin>
  DEPENDS window_thread zelbrin
  USES_TERMINAL)
