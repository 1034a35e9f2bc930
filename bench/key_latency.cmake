# SPDX-License-Identifier: GPL-3.0-or-later
# Key-to-MIDI latency of the real window against a minimal Qt + RtMidi program, both on
# JACK under Xvfb. Run it with: cmake --build <build> --target bench_key_latency
if(NOT (TARGET zelbrin AND RTMIDI_FOUND AND JACK_FOUND AND ZELBRIN_BENCH_X11_FOUND))
  return()
endif()

add_window_bench(key_latency)

add_executable(minimal_keys key_latency/minimal_keys.cpp)
set_target_properties(minimal_keys PROPERTIES AUTOMOC OFF)
target_link_libraries(minimal_keys PRIVATE Qt6::Widgets PkgConfig::RTMIDI)

add_custom_target(bench_key_latency
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_on_servers.sh $<TARGET_FILE:key_latency> $<TARGET_FILE:zelbrin>
          $<TARGET_FILE:minimal_keys> 600
  DEPENDS key_latency minimal_keys zelbrin
  USES_TERMINAL)
