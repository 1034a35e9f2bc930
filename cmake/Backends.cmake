# SPDX-License-Identifier: GPL-3.0-or-later
# Finds the libraries of the optional parts. The core needs none of them.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # The Windows cross-build (mingw-w64, tests under Wine): the whole program where a Qt
  # for Windows is given (ZELBRIN_WINDOWS_QT, from scripts/windows-qt), else the core, the
  # Windows MIDI services and their tests. The benchmarks need Linux's JACK and X11.
  if(NOT ZELBRIN_WINDOWS_QT)
    set(ZELBRIN_BUILD_UI OFF)
  endif()
  set(ZELBRIN_BUILD_BENCH OFF)
  # Every test runs through the build's Wine launcher: its prefix, Qt's DLLs, and the
  # QT_ variables of the tests' environments passed on to the Windows programs.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(ZELBRIN_WINE ${CMAKE_CROSSCOMPILING_EMULATOR})
    set(ZELBRIN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(ZELBRIN_WINEPATH "")
    if(ZELBRIN_WINDOWS_QT)
      set(ZELBRIN_WINEPATH "Z:${ZELBRIN_WINDOWS_QT}/bin")
    endif()
    set(ZELBRIN_OFFSCREEN_FONTS /usr/share/fonts/truetype/dejavu)
    set(ZELBRIN_WINE_FONTS /usr/share/wine/fonts)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  endif()
elseif(NOT WIN32)
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(FLUIDSYNTH IMPORTED_TARGET fluidsynth)
    pkg_check_modules(RTMIDI IMPORTED_TARGET rtmidi)
    pkg_check_modules(JACK IMPORTED_TARGET jack)
    pkg_check_modules(ALSA IMPORTED_TARGET alsa)
    # X11: the display check's plain connection, and the windows' work-arounds on the
    # toolkit's own (with the keyboard extension, detectable auto-repeat).
    pkg_check_modules(XCB IMPORTED_TARGET xcb)
    pkg_check_modules(XCB_XKB IMPORTED_TARGET xcb-xkb)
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
