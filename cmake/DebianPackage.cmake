# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, zelbrin_VERSION-REVISION_ARCH.deb, written by cpack -G DEB from the
# install rules of data/: the program, the synthesizer's engine module, the .desktop entry,
# the icons, the metainfo and the manual page, under /usr. Depends is dpkg-shlibdeps' list
# for the binaries, plus a General MIDI SoundFont for the synthesizer and Qt's X11 platform
# (which Qt loads as a plugin, so no binary names it). cmake/DebianPackageFiles.cmake adds
# what Debian asks of every package: the compressed manual page, the copyright file in the
# machine-readable format and the changelog.
if(WIN32 OR NOT TARGET zelbrin)
  return()
endif()

set(ZELBRIN_DEB_REVISION 1 CACHE STRING "The Debian revision of the package (zelbrin_VERSION-REVISION)")
set(ZELBRIN_PACKAGE_MAINTAINER "Zelbrin maintainers <maintainers@users.noreply.c-seed-cb31dadc.example>"
  CACHE STRING "The Debian package's Maintainer, 'Name <address>'")
set(ZELBRIN_DEB_VERSION ${PROJECT_VERSION}-${ZELBRIN_DEB_REVISION})

# The changelog's date, in the form Debian's changelogs give it, from the release date.
execute_process(COMMAND date -u -R -d "${ZELBRIN_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE ZELBRIN_DEB_DATE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_result)
if(NOT date_result EQUAL 0)
  message(FATAL_ERROR "date cannot read the release date ${ZELBRIN_RELEASE_DATE}")
endif()
set(ZELBRIN_COPYRIGHT_SOURCE "")
if(ZELBRIN_HOMEPAGE)
  set(ZELBRIN_COPYRIGHT_SOURCE "Source: ${ZELBRIN_HOMEPAGE}\n")
endif()
set(deb_files ${CMAKE_BINARY_DIR}/packaging/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${deb_files}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${deb_files}/changelog.Debian @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelbrin)
set(CPACK_PACKAGE_VENDOR ${ZELBRIN_TITLE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZELBRIN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "virtual MIDI piano for the mouse and the computer keyboard")
set(CPACK_PACKAGE_DESCRIPTION
  "Zelbrin shows a piano of 32 keys (MIDI notes 53 to 84), played with the mouse\n"
  "or with the computer keys printed on its keys, through its built-in General\n"
  "MIDI synthesizer (FluidSynth) or any MIDI port of the ALSA sequencer, JACK or\n"
  "PipeWire. It chooses among the 128 General MIDI instruments, lights its keys\n"
  "for the notes a MIDI keyboard or sequencer sends to its MIDI input, and plays\n"
  "five demo tunes.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZELBRIN_DEB_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fluid-soundfont-gm | timgm6mb-soundfont, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(ZELBRIN_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZELBRIN_HOMEPAGE})
endif()
# Read by cmake/DebianPackageFiles.cmake, which CPack runs on the staged files.
set(CPACK_ZELBRIN_DEB_DOC_FILES ${deb_files}/copyright ${deb_files}/changelog.Debian)
set(CPACK_ZELBRIN_DEB_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianPackageFiles.cmake)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
