# SPDX-License-Identifier: GPL-3.0-or-later
# Demo timing: each demo played with the real sleep to a JACK peer, its duration against
# the sum of its lengths and gaps. Run it with: cmake --build <build> --target bench_demo_timing
if(NOT (TARGET zelbrin_system_services AND JACK_FOUND))
  return()
endif()

add_executable(demo_timing demo_timing/demo_timing.cpp)
target_link_libraries(demo_timing PRIVATE zelbrin_system_services PkgConfig::JACK)
target_include_directories(demo_timing PRIVATE ${PROJECT_SOURCE_DIR}/tests)

add_custom_target(bench_demo_timing
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/demo_timing/run.sh $<TARGET_FILE:demo_timing>
  DEPENDS demo_timing
  USES_TERMINAL)
