# SPDX-License-Identifier: GPL-3.0-or-later
# The licence texts the Windows download carries, and the two forms cpack writes it in:
# the ZIP of the installed folder, and an NSIS installer (Debian's nsis package) that
# installs that folder for all users under Program Files, adds a Start menu entry and an
# uninstaller listed in Windows' installed programs, and runs silently with /S.
# Included by cmake/WindowsPackage.cmake, which installs the program with Qt's DLLs and
# the MinGW runtime and sets ZELBRIN_QT_VERSION (the version of the Qt it ships) and
# ZELBRIN_QT_DEBIAN_VERSION (the Debian source package's version it was built from, when
# scripts/windows-qt built it; else empty).

# licenses/, beside LICENSE.txt (the program's own licence, GPL-3.0-or-later):
#   Qt/     README.txt (the Qt version, the licence it is used under, where its source
#           is), LGPL-3.txt, GPL-3.txt and, for Debian's Qt, Debian's notice of its source
#   MinGW/  README.txt (what each runtime DLL is under), GPL-3.txt, the GCC Runtime
#           Library Exception and, from a Debian toolchain, Debian's notices of the sources
set(windows_texts ${PROJECT_SOURCE_DIR}/packaging/windows)
set(licenses ${CMAKE_BINARY_DIR}/packaging/windows)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

string(REGEX MATCH "^[0-9]+\\.[0-9]+" qt_series "${ZELBRIN_QT_VERSION}")
set(qt_release "https://download.qt.io/archive/qt/${qt_series}/${ZELBRIN_QT_VERSION}/submodules/qtbase-everywhere-src-${ZELBRIN_QT_VERSION}.tar.xz")
set(qt_debian_copyright /usr/share/doc/libqt6core6/copyright)
if(ZELBRIN_QT_DEBIAN_VERSION)
  string(CONCAT ZELBRIN_QT_SOURCE
    "Debian's qt6-base source package, version ${ZELBRIN_QT_DEBIAN_VERSION}: this Qt was built\n"
    "from it for Windows with MinGW-w64 (the options are those of scripts/windows-qt in\n"
    "${ZELBRIN_TITLE}'s source). On Debian:\n\n"
    "  apt-get source qt6-base=${ZELBRIN_QT_DEBIAN_VERSION}\n\n"
    "or from Debian's archive of every version:\n\n"
    "  https://snapshot.debian.org/package/qt6-base/${ZELBRIN_QT_DEBIAN_VERSION}/\n\n"
    "Debian's source is Qt's own release of qtbase ${ZELBRIN_QT_VERSION},\n\n"
    "  ${qt_release}\n\n"
    "less the files Debian leaves out (Files-Excluded in copyright.txt), with Debian's\n"
    "patches.\n")
else()
  string(CONCAT ZELBRIN_QT_SOURCE
    "Qt's own release of qtbase ${ZELBRIN_QT_VERSION}:\n\n"
    "  ${qt_release}\n")
endif()
set(ZELBRIN_QT_COPYRIGHT_NOTE "")
if(ZELBRIN_QT_DEBIAN_VERSION AND EXISTS ${qt_debian_copyright})
  string(CONCAT ZELBRIN_QT_COPYRIGHT_NOTE
    "\ncopyright.txt is Debian's notice for that source: who holds the copyright of each\n"
    "of its parts and under which licence, the third-party code of its src/3rdparty\n"
    "folder (parts of which are built into these DLLs) among them.\n")
  install(FILES ${qt_debian_copyright} DESTINATION licenses/Qt RENAME copyright.txt)
endif()
configure_file(${windows_texts}/Qt.txt.in ${licenses}/Qt.txt @ONLY)
install(FILES ${licenses}/Qt.txt DESTINATION licenses/Qt RENAME README.txt)
install(FILES ${windows_texts}/LGPL-3.txt DESTINATION licenses/Qt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses/Qt RENAME GPL-3.txt)

if(MINGW)
  # Debian's MinGW-w64 GCC reports 12.0.0 through its macros: its package says which.
  set(ZELBRIN_GCC_VERSION "GCC ${CMAKE_CXX_COMPILER_VERSION}")
  execute_process(COMMAND dpkg-query -W -f=\${Version} gcc-mingw-w64-x86-64-posix-runtime
    OUTPUT_VARIABLE gcc_debian_version RESULT_VARIABLE gcc_query ERROR_QUIET)
  if(gcc_query EQUAL 0 AND gcc_debian_version)
    string(REGEX MATCH "^[0-9.]+" gcc_upstream_version "${gcc_debian_version}")
    set(ZELBRIN_GCC_VERSION "GCC ${gcc_upstream_version}, Debian's gcc-mingw-w64 ${gcc_debian_version}")
  endif()
  configure_file(${windows_texts}/MinGW.txt.in ${licenses}/MinGW.txt @ONLY)
  install(FILES ${licenses}/MinGW.txt DESTINATION licenses/MinGW RENAME README.txt)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses/MinGW RENAME GPL-3.txt)
  install(FILES ${windows_texts}/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt DESTINATION licenses/MinGW)
  # Debian's notices of the toolchain's sources, where the toolchain is Debian's.
  foreach(notice "gcc-mingw-w64-base;gcc-copyright.txt" "mingw-w64-x86-64-dev;mingw-w64-copyright.txt")
    list(GET notice 0 debian_package)
    list(GET notice 1 name)
    if(EXISTS /usr/share/doc/${debian_package}/copyright)
      install(FILES /usr/share/doc/${debian_package}/copyright DESTINATION licenses/MinGW RENAME ${name})
    else()
      message(STATUS "Windows package: no /usr/share/doc/${debian_package}/copyright to ship as licenses/MinGW/${name}")
    endif()
  endforeach()
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${ZELBRIN_TITLE})
set(CPACK_PACKAGE_VENDOR ${ZELBRIN_TITLE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A 32-key virtual MIDI piano")
set(CPACK_PACKAGE_FILE_NAME zelbrin-${PROJECT_VERSION}-windows-x86_64)
# include(CPack) leaves the source package's name in CPACK_PACKAGE_FILE_NAME: the tests
# find the installer by this one.
set(ZELBRIN_WINDOWS_PACKAGE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)

# The installer: C:\Program Files\Zelbrin for all users (it asks for administrator
# rights), a 64-bit installer (makensis's amd64 target; Wine without its 32-bit part runs
# it too), the Start menu entry "Zelbrin", the uninstaller in Windows' installed
# programs, a version already installed uninstalled first.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${ZELBRIN_TITLE})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${ZELBRIN_TITLE})
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_PACKAGE_NAME ${ZELBRIN_TITLE})
set(CPACK_NSIS_DISPLAY_NAME ${ZELBRIN_TITLE})
# The Start menu entry, to the program in the folder's top (CPACK_PACKAGE_EXECUTABLES
# would look in bin\). CPack writes these lines into its configuration unquoted: each \
# of NSIS's is \\\\ here.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
  "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\${ZELBRIN_TITLE}.lnk' '$INSTDIR\\\\zelbrin.exe'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\${ZELBRIN_TITLE}.lnk'")
set(CPACK_NSIS_INSTALLED_ICON_NAME zelbrin.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
if(ZELBRIN_HOMEPAGE)
  set(CPACK_NSIS_URL_INFO_ABOUT ${ZELBRIN_HOMEPAGE})
endif()
include(CPack)
