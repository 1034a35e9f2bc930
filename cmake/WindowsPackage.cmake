# The Windows download: zelbrin.exe with what it loads beside it (Qt's DLLs, the windows
# platform and the MinGW runtime Qt's DLLs link), so that the installed folder runs as it
# is; cpack zips that folder.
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
# statically; Qt's DLLs do not).
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The MinGW runtime ${dll} was not found beside ${CMAKE_CXX_COMPILER}")
  endif()
  install(FILES ${path} DESTINATION .)
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Zelbrin)
set(CPACK_PACKAGE_VENDOR Zelbrin)
set(CPACK_PACKAGE_FILE_NAME zelbrin-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
