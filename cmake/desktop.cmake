# SPDX-License-Identifier: GPL-3.0-or-later
# What a desktop installation needs beyond the two programs: the menu entry,
# the library file type, the icon, the AppStream description, the man pages,
# the copyright and the changelog; and the Debian package.

install(FILES data/org.vantrel.Vantrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The file type the menu entry opens; the desktop's MIME database is rebuilt from
# it by the package system's trigger (update-mime-database after a hand install).
install(FILES data/org.vantrel.Vantrel.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME org.vantrel.Vantrel.xml)
install(FILES data/org.vantrel.Vantrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/org.vantrel.Vantrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The PNGs are rendered from the SVG by scripts/make-icons.sh and committed.
set(VANTREL_ICON_SIZES 16 24 32 48 64 128 256)
foreach(size IN LISTS VANTREL_ICON_SIZES)
  install(FILES data/icons/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME org.vantrel.Vantrel.png)
endforeach()

# The copyright in the machine-readable form Debian reads, and the release's
# changelog, compressed as Debian installs it, beside the manual.
install(FILES data/copyright DESTINATION ${VANTREL_MANUAL_INSTALL_DIR})
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
  COMMENT "Compressing the changelog")
add_custom_target(vantrel_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${VANTREL_MANUAL_INSTALL_DIR})

# Man pages, compressed as Debian installs them.
set(man_pages)
foreach(page vantrel.1 vantrel-tool.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}
    COMMENT "Compressing the man page ${page}")
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(vantrel_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# make package: a Debian package whose dependencies are read from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vantrel developers")
set(CPACK_PACKAGE_CONTACT "The Vantrel developers <developers@vantrel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop catalogue for a collection, with loans")
set(CPACK_PACKAGE_DESCRIPTION "Vantrel catalogues books, recordings, films, games, software, documents,
photographs and collectibles, one record per item in a library file. It lends
items out and takes them back, searches, sorts, prints lists, labels and
inventory totals, exports and imports comma-delimited and Access files, and
shares one library between several stations on a network.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its display plugins at run time, so the binaries do not name them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)

if(VANTREL_BUILD_TESTS)
  add_test(NAME desktop_entry_valid
    COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/data/org.vantrel.Vantrel.desktop)
  add_test(NAME metainfo_valid
    COMMAND appstreamcli validate --no-net --pedantic ${CMAKE_SOURCE_DIR}/data/org.vantrel.Vantrel.metainfo.xml)
  # The .deb itself, made apart from make package's and read by lintian.
  add_test(NAME package_valid COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_valid PROPERTIES LABELS package TIMEOUT 300)
endif()
