# Finds the libraries of the optional parts. The core needs none of them.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # The Windows cross-build (mingw-w64, tests under Wine) builds the core, the Windows
  # MIDI services and their tests only: Qt for Windows is not available here.
  set(ZELBRIN_BUILD_UI OFF)
  set(ZELBRIN_BUILD_BENCH OFF)
elseif(NOT WIN32)
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(FLUIDSYNTH IMPORTED_TARGET fluidsynth)
    pkg_check_modules(RTMIDI IMPORTED_TARGET rtmidi)
    pkg_check_modules(JACK IMPORTED_TARGET jack)
    pkg_check_modules(ALSA IMPORTED_TARGET alsa)
  endif()
endif()

if(ZELBRIN_BUILD_UI)
  find_package(Qt6 6.2 COMPONENTS Core Gui Widgets Network Test)
  if(NOT Qt6_FOUND)
    message(WARNING "Qt 6 not found: the application and the widget tests are not built")
    set(ZELBRIN_BUILD_UI OFF)
  endif()
endif()

if(ZELBRIN_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    # Debian's googletest sources, built with the cross compiler.
    set(ZELBRIN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross-builds")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # It defines the GTest:: targets itself.
    add_subdirectory(${ZELBRIN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
if(ZELBRIN_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
