# Install layout and the Debian package. (Windows: install_windows.cmake;
# macOS: install_macos.cmake.)
#
# bin/norumito, bin/norumito-check; the sounds in share/norumito/ (the program
# finds them there from its own bin folder, so any prefix and DESTDIR staging
# work); desktop entries, icon, metainfo, manual pages and the package's own
# documents.

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/install_windows.cmake)
  return()
elseif(APPLE)
  include(${CMAKE_CURRENT_LIST_DIR}/install_macos.cmake)
  return()
endif()

set(NORUMITO_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/norumito)

install(TARGETS norumito RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET norumito-check)
  install(TARGETS norumito-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${NORUMITO_WAVS} DESTINATION ${NORUMITO_DATA_SUBDIR})

set(NORUMITO_DATA ${CMAKE_SOURCE_DIR}/data)
install(FILES ${NORUMITO_DATA}/org.norumito.Norumito.desktop ${NORUMITO_DATA}/org.norumito.Norumito.Check.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${NORUMITO_DATA}/org.norumito.Norumito.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${NORUMITO_DATA}/icons/org.norumito.Norumito.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${NORUMITO_DATA}/icons/${size}x${size}/org.norumito.Norumito.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages and the changelog are installed compressed, as Debian wants them.
set(NORUMITO_GZ_DIR ${CMAKE_BINARY_DIR}/gz)
set(NORUMITO_GZ_FILES)
foreach(pair "norumito.1;norumito.1.gz" "norumito-check.1;norumito-check.1.gz" "changelog;changelog.gz")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${NORUMITO_GZ_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NORUMITO_GZ_DIR}
    COMMAND sh -c "gzip -9 -n -c '${NORUMITO_DATA}/${from}' > '${NORUMITO_GZ_DIR}/${to}'"
    DEPENDS ${NORUMITO_DATA}/${from}
    VERBATIM)
  list(APPEND NORUMITO_GZ_FILES ${NORUMITO_GZ_DIR}/${to})
endforeach()
add_custom_target(norumito_compressed ALL DEPENDS ${NORUMITO_GZ_FILES})
install(FILES ${NORUMITO_GZ_DIR}/norumito.1.gz ${NORUMITO_GZ_DIR}/norumito-check.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${NORUMITO_GZ_DIR}/changelog.gz ${NORUMITO_DATA}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package (./package.sh): norumito_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norumito)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ノルミト変換 project <maintainers@norumito.invalid>")
# The shared libraries it links, found by dpkg-shlibdeps; the fonts the
# layout is measured in; a sound server for Qt Multimedia's PulseAudio output;
# Qt's own Japanese texts for its buttons and dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-liberation, pulseaudio | pipewire-pulse, qt6-translations-l10n")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unit conversion drill for primary-school pupils")
file(READ ${NORUMITO_DATA}/package-description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
include(CPack)
