# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows download: zelbrin.exe with what it loads beside it (Qt's DLLs, the windows
# platform and the MinGW runtime Qt's DLLs link), so that the installed folder runs as it
# is, and the licence texts of all three; cpack zips that folder or makes an installer of
# it (cmake/WindowsInstaller.cmake).
if(NOT (WIN32 AND TARGET zelbrin))
  return()
endif()

install(TARGETS zelbrin RUNTIME DESTINATION .)
foreach(module Core Gui Widgets Network)
  install(IMPORTED_RUNTIME_ARTIFACTS Qt6::${module} RUNTIME DESTINATION . LIBRARY DESTINATION .)
endforeach()
# No style plugin: Qt's built-in Windows style draws the windows in the classic look they
# were designed in, and shows a list's chosen entry when the list lacks the focus.
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin LIBRARY DESTINATION platforms)

# The runtime of the compiler that built Qt and Zelbrin (Zelbrin's own programs link it
# statically; Qt's DLLs do not): the copies beside Qt's DLLs where they are (scripts/
# windows-qt strips its copies, Qt's MinGW kits ship theirs), else the compiler's own.
# An MSVC build has no MinGW runtime to ship.
if(MINGW)
  get_target_property(qt_core_configs Qt6::Core IMPORTED_CONFIGURATIONS)
  list(GET qt_core_configs 0 qt_core_config)
  get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_${qt_core_config})
  get_filename_component(qt_bin "${qt_core}" DIRECTORY)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    set(path "${qt_bin}/${dll}")
    if(NOT EXISTS "${path}")
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "The MinGW runtime ${dll} was found neither beside Qt's DLLs nor beside ${CMAKE_CXX_COMPILER}")
    endif()
    install(FILES ${path} DESTINATION .)
  endforeach()
endif()

# The Qt these DLLs are: its version, and the Debian source package's version when
# scripts/windows-qt built it (its stamp holds that version).
set(ZELBRIN_QT_VERSION ${Qt6Core_VERSION})
set(ZELBRIN_QT_DEBIAN_VERSION "")
if(ZELBRIN_WINDOWS_QT AND EXISTS ${ZELBRIN_WINDOWS_QT}/.zelbrin-complete)
  file(STRINGS ${ZELBRIN_WINDOWS_QT}/.zelbrin-complete ZELBRIN_QT_DEBIAN_VERSION LIMIT_COUNT 1)
endif()

# The licence texts, the ZIP and the installer.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstaller.cmake)
