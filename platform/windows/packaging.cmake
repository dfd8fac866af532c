# The Windows package: a zip of z27.exe, README, LICENSE and an example GOLF.BAT, all at
# the top of one folder, since z27.exe goes into the game's folder as it is.
#
#   cpack -G ZIP --config build-windows/CPackConfig.cmake
install(TARGETS z27 RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${CMAKE_CURRENT_LIST_DIR}/GOLF.BAT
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
            z27-${PROJECT_VERSION}-windows-x64)
  set_tests_properties(package_zip PROPERTIES LABELS package TIMEOUT 300)
endif()
