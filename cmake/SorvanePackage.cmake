# The Debian package (CPack, DEB): what "cmake --install" puts under /usr, depending on the Debian
# runtime packages its programs and libraries link (found by dpkg-shlibdeps), nothing vendored.
# tools/package.sh builds it from a Release build of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VENDOR "Ravendel")
set(CPACK_PACKAGE_CONTACT "Sorvane developers <sorvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Directory mirroring: one way or both ways, on schedules")
set(CPACK_PACKAGE_DESCRIPTION
    "Entries that mirror directory 1 to directory 2, one way or both ways, on schedules, with \
exclusions, history generations and a remembered file list; the sorvane command, the engine \
and its service, and the settings application.")
# The prefix the build was configured for (tools/package.sh: /usr), so that the paths written
# into files at configure time (the desktop item's program, the catalogs) name the package's.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The project's own libraries are in the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/bin)
set(CPACK_STRIP_FILES ON)
include(CPack)
