# Installation and the Debian package.
#
# `cmake --install` puts z27 into bindir, its manual page into mandir/man1, and README
# and LICENSE into docdir. `cpack -G DEB` builds z27_<version>_<arch>.deb from the same
# rules, with the dependencies that dpkg-shlibdeps computes from the binary and the two
# files of a Debian documentation directory, copyright and changelog.gz.
include(GNUInstallDirs)

# Windows has a package of its own, a zip for the game's folder.
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/platform/windows/packaging.cmake)
  return()
endif()

install(TARGETS z27 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page carries the project's version. It is installed compressed, as man
# reads it and as Debian wants it, where gzip is at hand.
configure_file(${PROJECT_SOURCE_DIR}/doc/z27.1.in ${PROJECT_BINARY_DIR}/z27.1 @ONLY)
find_program(GZIP gzip)
if(GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/z27.1.gz
    COMMAND ${GZIP} -9 -n -c z27.1 > z27.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/z27.1
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  add_custom_target(z27_manual_page ALL DEPENDS ${PROJECT_BINARY_DIR}/z27.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/z27.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${PROJECT_BINARY_DIR}/z27.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package, built where dpkg is the package manager.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME z27)
set(CPACK_PACKAGE_VENDOR "The Z27 authors")
set(CPACK_PACKAGE_CONTACT "The Z27 authors <z27@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "course selector for the DOS golf game ZAVO-27")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Started in the game's directory, z27 shows a menu of the game's courses,"
    "makes the chosen course the only active one (.Z27) and starts the game with"
    "the command GOLF, usually a script that runs the DOS game in an emulator"
    "such as DOSBox.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Section utils, not games: Debian keeps games in /usr/games, and z27 is a tool in bindir.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# copyright and changelog.gz are Debian's names; only the package gets them.
if(NOT GZIP)
  set(GZIP gzip)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/DebianDocs.cmake.in
               ${PROJECT_BINARY_DIR}/DebianDocs.cmake @ONLY)
set(CPACK_INSTALL_SCRIPTS ${PROJECT_BINARY_DIR}/DebianDocs.cmake)
# What cpack checks when it builds the Debian package. Debian's packages link the
# system's shared libraries: from a statically linked program dpkg-shlibdeps works out
# no dependency at all, and lintian counts the program as an error, so the package of a
# static build is refused. The dependencies come from dpkg-shlibdeps (dpkg-dev), which
# CPack runs through file: without either, CPack would make a package that depends on
# nothing and call it a success, so the package is refused then too. cpack reads this
# file without the project's policies, where if() takes a bare ON or OFF for the name
# of a variable: the build's choice comes as a variable's value.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackOptions.cmake @ONLY CONTENT [[
set(Z27_PACKAGE_LINKED_STATICALLY @Z27_LINK_STATIC@)
if(CPACK_GENERATOR STREQUAL "DEB")
  if(Z27_PACKAGE_LINKED_STATICALLY)
    message(FATAL_ERROR "z27 is linked statically in this build, and a Debian package "
                        "links the system's shared libraries (its dependencies are "
                        "worked out from them): configure with -DZ27_STATIC=OFF, build "
                        "again and run cpack then")
  endif()
  foreach(tool dpkg-shlibdeps file)
    # Looked for on PATH alone, where the user's shell finds it too.
    find_program(Z27_PACKAGE_TOOL_${tool} ${tool} PATHS ENV PATH NO_DEFAULT_PATH NO_CACHE)
    if(NOT Z27_PACKAGE_TOOL_${tool})
      message(FATAL_ERROR "z27's Debian package needs dpkg-shlibdeps (Debian: dpkg-dev) "
                          "and file to work out its dependencies, and ${tool} is missing: "
                          "install them (scripts/install-packages package)")
    endif()
  endforeach()
endif()
]])
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackOptions.cmake)
include(CPack)

# The manual page's check, the package step of the scripts where dpkg is missing, and
# the package's check: a fresh build of the tree, installed, packaged, unpacked and
# checked by lintian. The package test builds its own tree, so it runs in the plain
# build only, not in the sanitizer or fuzz builds.
if(BUILD_TESTING)
  add_test(NAME manual_page
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/package/test_manual_page.sh ${PROJECT_BINARY_DIR}/z27.1)
  set_tests_properties(manual_page PROPERTIES LABELS package SKIP_RETURN_CODE 77)
  add_test(NAME install_packages_without_dpkg
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/package/test_install_packages.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(install_packages_without_dpkg PROPERTIES LABELS package)
  add_test(NAME install_packages_two_architectures
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/package/test_install_packages_two_architectures.sh
            ${PROJECT_SOURCE_DIR})
  set_tests_properties(install_packages_two_architectures PROPERTIES LABELS package
                       SKIP_RETURN_CODE 77)
  add_test(NAME demo_failure_reported
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/package/test_demo_failure.sh)
  set_tests_properties(demo_failure_reported PROPERTIES LABELS package)
  # The demo builds the program of this tree again and runs it, and the package test
  # builds a tree of this machine's own: both run in the plain native build only.
  if(NOT Z27_SANITIZE AND NOT Z27_FUZZ AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME demo COMMAND sh ${PROJECT_SOURCE_DIR}/tests/package/test_demo.sh
                               ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    set_tests_properties(demo PROPERTIES LABELS package TIMEOUT 600)
    add_test(NAME package_deb
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/package/test_deb.sh ${PROJECT_SOURCE_DIR}
              ${PROJECT_VERSION})
    set_tests_properties(package_deb PROPERTIES LABELS package SKIP_RETURN_CODE 77
                         TIMEOUT 900)
  endif()
endif()
