# SPDX-License-Identifier: GPL-3.0-or-later
# The program's translations: translations/zelbrin_<language>.ts compiled by Qt Linguist's
# lrelease, and Qt's own qtbase_<language>.qm for the same languages, built into a target's
# resources under :/i18n. The tools are the build machine's (Debian's qt6-l10n-tools) and
# so are Qt's translations (qt6-translations-l10n), in the Windows cross-build too: the
# files are the same for every platform of one Qt version.
set(ZELBRIN_LANGUAGES de fr es it pt_BR ja CACHE INTERNAL "The languages besides English")

set(_zelbrin_qt_tools)
set(_zelbrin_qt_translations)
foreach(prefix ${QT_HOST_PATH} ${QT6_INSTALL_PREFIX} /usr)
  list(APPEND _zelbrin_qt_tools ${prefix}/lib/qt6/bin ${prefix}/${QT6_INSTALL_BINS})
  list(APPEND _zelbrin_qt_translations ${prefix}/share/qt6/translations ${prefix}/${QT6_INSTALL_TRANSLATIONS})
endforeach()
find_program(ZELBRIN_LRELEASE lrelease HINTS ${_zelbrin_qt_tools} NO_CMAKE_FIND_ROOT_PATH)
find_program(ZELBRIN_LUPDATE lupdate HINTS ${_zelbrin_qt_tools} NO_CMAKE_FIND_ROOT_PATH)
find_program(ZELBRIN_LCONVERT lconvert HINTS ${_zelbrin_qt_tools} NO_CMAKE_FIND_ROOT_PATH)
find_path(ZELBRIN_QT_TRANSLATIONS qtbase_de.qm HINTS ${_zelbrin_qt_translations} NO_CMAKE_FIND_ROOT_PATH
  DOC "Qt's own translations (qtbase_<language>.qm)")
if(NOT ZELBRIN_LRELEASE OR NOT ZELBRIN_QT_TRANSLATIONS)
  message(FATAL_ERROR "Qt Linguist's lrelease or Qt's translations not found "
                      "(Debian: qt6-l10n-tools, qt6-translations-l10n)")
endif()

# zelbrin_add_translations(target): the .qm files of every language in target's resources.
function(zelbrin_add_translations target)
  set(qm_dir ${CMAKE_CURRENT_BINARY_DIR}/i18n)
  set(qm_files)
  foreach(language ${ZELBRIN_LANGUAGES})
    set(ts ${PROJECT_SOURCE_DIR}/translations/zelbrin_${language}.ts)
    set(qm ${qm_dir}/zelbrin_${language}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
      COMMAND ${ZELBRIN_LRELEASE} -silent -nounfinished ${ts} -qm ${qm}
      DEPENDS ${ts} VERBATIM)
    set(qt_qm ${qm_dir}/qtbase_${language}.qm)
    add_custom_command(OUTPUT ${qt_qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${ZELBRIN_QT_TRANSLATIONS}/qtbase_${language}.qm ${qt_qm}
      DEPENDS ${ZELBRIN_QT_TRANSLATIONS}/qtbase_${language}.qm VERBATIM)
    list(APPEND qm_files ${qm} ${qt_qm})
  endforeach()
  set_source_files_properties(${qm_files} PROPERTIES GENERATED TRUE)
  qt_add_resources(${target} zelbrin_translations PREFIX /i18n BASE ${qm_dir} FILES ${qm_files})
endfunction()

# zelbrin_translations_update: lupdate over the sources into translations/*.ts, for the
# one who adds or changes a text. Messages no longer in the sources are dropped.
if(ZELBRIN_LUPDATE)
  set(_zelbrin_ts_files)
  foreach(language ${ZELBRIN_LANGUAGES})
    list(APPEND _zelbrin_ts_files ${PROJECT_SOURCE_DIR}/translations/zelbrin_${language}.ts)
  endforeach()
  add_custom_target(zelbrin_translations_update
    COMMAND ${ZELBRIN_LUPDATE} -silent -no-obsolete -locations none ${PROJECT_SOURCE_DIR}/src
            -ts ${_zelbrin_ts_files}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
endif()
