# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the Debian package's staged files, before it packs them: the manual
# pages compressed, and the copyright file and the compressed changelog in
# /usr/share/doc/<package>, as Debian's policy asks of every package, and the package's
# lintian overrides where lintian looks for them. gzip -n keeps the build's time out of
# the files.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}/bin")
  message(FATAL_ERROR "The staged package has no ${root}/bin")
endif()

function(gzip_to source destination)
  execute_process(COMMAND gzip -9 -n -c "${source}" OUTPUT_FILE "${destination}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${source}")
  endif()
  file(CHMOD "${destination}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

file(GLOB_RECURSE manuals "${root}/share/man/*")
foreach(manual IN LISTS manuals)
  if(NOT manual MATCHES "\\.gz$")
    gzip_to("${manual}" "${manual}.gz")
    file(REMOVE "${manual}")
  endif()
endforeach()

set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
foreach(file IN LISTS CPACK_ZELBRIN_DEB_DOC_FILES)
  get_filename_component(name "${file}" NAME)
  if(name STREQUAL "copyright")
    file(COPY_FILE "${file}" "${doc}/copyright")
    file(CHMOD "${doc}/copyright" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  else()
    gzip_to("${file}" "${doc}/${name}.gz")
  endif()
endforeach()

set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_ZELBRIN_DEB_LINTIAN_OVERRIDES}" "${overrides}/${CPACK_PACKAGE_NAME}")
file(CHMOD "${overrides}/${CPACK_PACKAGE_NAME}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
