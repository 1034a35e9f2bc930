# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread),
# and runs the built tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: no MinGW runtime DLLs to put beside them for Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(ZELBRIN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZELBRIN_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELBRIN_WINE64})
endif()

# pkg-config answers for the Windows libraries only, never with the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/x86_64-w64-mingw32/lib/pkgconfig)

# A Qt for Windows (scripts/windows-qt builds one): found under its own prefix, with the
# native Qt of the same version for the host tools (moc, rcc, uic).
if(ZELBRIN_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZELBRIN_WINDOWS_QT})
  list(APPEND CMAKE_PREFIX_PATH ${ZELBRIN_WINDOWS_QT})
  set(QT_HOST_PATH /usr CACHE PATH "The Qt whose tools the Windows build runs")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Its CMake packages")
endif()
