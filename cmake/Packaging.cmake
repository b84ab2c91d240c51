# The Debian package of the station (scripts/package.sh): the host, the database tool and the report in the path, the
# module in a private library folder where the host finds it, desktop entries for the station (its login)
# and its demo, manual pages and the documentation. Its dependencies are what dpkg-shlibdeps finds plus what Qt loads at run
# time: the two database drivers and Qt's Portuguese texts.
include(GNUInstallDirs)

set(CRONOLOGIA_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cronologia)
install(TARGETS cronologia-host suitedb-tool cronologia-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS cronologia LIBRARY DESTINATION ${CRONOLOGIA_MODULE_INSTALL_DIR} NAMELINK_SKIP)
install(PROGRAMS packaging/cronologia-demo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/cronologia.desktop packaging/cronologia-demo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/cronologia.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages and the changelog go compressed, as Debian keeps them.
set(compressed)
foreach(source cronologia-host.1 suitedb-tool.1 cronologia-report.1 changelog)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/${source}.gz)
  add_custom_command(OUTPUT ${gz}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
                     COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${source} > ${gz}
                     DEPENDS packaging/${source} VERBATIM)
  list(APPEND compressed ${gz})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/cronologia-host.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/packaging/suitedb-tool.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/packaging/cronologia-report.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# cronologia-demo is described in the host's page.
install(CODE "file(CREATE_LINK cronologia-host.1.gz
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/cronologia-demo.1.gz\" SYMBOLIC)")
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/cronologia)
install(FILES README.md packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${docdir})
install(DIRECTORY docs/ DESTINATION ${docdir}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cronologia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Equipe cronologia <cronologia@plontari.com.br>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "chronology classification point of the slaughter line\n"
       "The station where an operator identifies each carcass by its badge or\n"
       "label, from a serial reader or typed, and enters its age class by\n"
       "dentition and its genre; the station checks them and saves the\n"
       "classification in one transaction, on the suite's Oracle database, a\n"
       "PostgreSQL server or an embedded database. Its report gives the quality\n"
       "supervisor a slaughter day's classification as a PDF page of charts.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
