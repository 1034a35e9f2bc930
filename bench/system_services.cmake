# SPDX-License-Identifier: GPL-3.0-or-later
# System services figures: SoundFont load time and memory per Debian SoundFont, the
# configured output latency, the cost of one short-message send to the synthesizer and
# to a JACK port, and the synthesizer's output opened again after its idle close. Run it with: cmake --build <build> --target bench_system_services
if(NOT TARGET zelbrin_system_services)
  return()
endif()

add_executable(system_services_bench system_services/system_services_bench.cpp)
target_link_libraries(system_services_bench PRIVATE zelbrin_system_services PkgConfig::JACK)
target_include_directories(system_services_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/system)

add_custom_target(bench_system_services
  COMMAND system_services_bench
  DEPENDS system_services_bench
  USES_TERMINAL)
