# The Windows package: a zip of z27.exe, an example GOLF.BAT, README.txt for Windows
# players and LICENSE.txt, all at the top of one folder, since z27.exe goes into the
# game's folder as it is.
#
#   cpack -G ZIP --config build-windows/CPackConfig.cmake
#
# The texts are kept in the tree with LF line ends and get CR LF here, the line end of
# Windows text, without which Notepad before Windows 10 shows one long line. GOLF.BAT
# has CR LF in the tree already (platform/windows/.gitattributes).
set(texts ${PROJECT_BINARY_DIR}/package-texts)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt ${texts}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS z27 RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/GOLF.BAT ${texts}/README.txt ${texts}/LICENSE.txt
        DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME z27)
set(CPACK_PACKAGE_VENDOR "The Z27 authors")
set(CPACK_PACKAGE_FILE_NAME z27-${PROJECT_VERSION}-windows-x64)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package's check: built from this build tree, then its contents read back.
if(BUILD_TESTING)
  find_program(PYTHON3 python3 REQUIRED)
  add_test(NAME package_zip
    COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/tests/package/test_zip.py ${PROJECT_BINARY_DIR}
            z27-${PROJECT_VERSION}-windows-x64 ${PROJECT_SOURCE_DIR})
  set_tests_properties(package_zip PROPERTIES LABELS package TIMEOUT 300)
endif()
