# Install layout and installer for Windows, made by the MinGW-w64 cross-build
# (preset windows-cross, ./package.sh windows) and tested under Wine.
#
#   bin\norumito.exe, bin\norumito-check.exe    the two programs
#   bin\*.dll                                   Qt's libraries and MinGW's run-time
#   bin\qt.conf                                 where Qt finds its plugins and translations
#   plugins\platforms, styles                   Qt's plugins the programs load
#   translations\qtbase_ja.qm                   Qt's own texts in Japanese
#   share\norumito\MP0.wav, MP1.wav, MP2.wav    the sounds
#
# Qt's windeployqt does not run on Linux, so the files are named here, one by
# one; tests/windows/imports.sh reads what every installed .exe and .dll
# imports and fails on any DLL that is neither installed nor part of Windows.
# The installer is CPack's NSIS generator on the template in cmake/windows/.

# Both are windowed programs: neither opens a console window when started
# from the Start menu; started from a console, they print there
# (platform/start/console.h).
set_target_properties(norumito norumito-check PROPERTIES WIN32_EXECUTABLE ON)

# The icon, inside both programs (data/icons, made by scripts/make_icons.sh).
set(NORUMITO_ICO ${CMAKE_SOURCE_DIR}/data/icons/org.norumito.Norumito.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/icon.rc.in ${CMAKE_BINARY_DIR}/windows/icon.rc @ONLY)
target_sources(norumito PRIVATE ${CMAKE_BINARY_DIR}/windows/icon.rc)
target_sources(norumito-check PRIVATE ${CMAKE_BINARY_DIR}/windows/icon.rc)

install(TARGETS norumito norumito-check RUNTIME DESTINATION bin)
install(FILES ${NORUMITO_WAVS} DESTINATION share/norumito)

# Qt's libraries, and the plugins that the programs load at run time: the
# Windows platform and its native style. (Printing on Windows is inside
# Qt6PrintSupport itself.)
set(NORUMITO_QT_LIBRARIES Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::PrintSupport)
foreach(library ${NORUMITO_QT_LIBRARIES})
  install(FILES $<TARGET_FILE:${library}> DESTINATION bin)
endforeach()
foreach(pair "Qt6::QWindowsIntegrationPlugin;platforms" "Qt6::QWindowsVistaStylePlugin;styles")
  list(GET pair 0 plugin)
  list(GET pair 1 kind)
  install(FILES $<TARGET_FILE:${plugin}> DESTINATION plugins/${kind})
endforeach()

# MinGW's run-time libraries, which Qt's libraries and the programs import.
if(MINGW)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "MinGW's ${dll} was not found beside ${CMAKE_CXX_COMPILER}")
    endif()
    install(FILES ${path} DESTINATION bin)
  endforeach()
else()
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION bin)
  include(InstallRequiredSystemLibraries)
endif()

# Qt's own Japanese texts (OK / キャンセル, the print dialog). The .qm files are
# the same on every system; a cross-build takes the build machine's
# (Debian's qt6-translations-l10n).
find_file(NORUMITO_QT_JAPANESE qtbase_ja.qm
  PATHS /usr/share/qt6/translations ${QT6_INSTALL_PREFIX}/translations
  NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT NORUMITO_QT_JAPANESE)
  message(FATAL_ERROR "Qt's Japanese translation qtbase_ja.qm was not found "
                      "(Debian: apt-get install qt6-translations-l10n)")
endif()
install(FILES ${NORUMITO_QT_JAPANESE} DESTINATION translations)
get_filename_component(NORUMITO_QT_JAPANESE_DIR ${NORUMITO_QT_JAPANESE} DIRECTORY)

# Qt looks for its plugins and translations from the folder of the programs.
set(NORUMITO_QT_CONF ${CMAKE_BINARY_DIR}/windows/qt.conf)
file(WRITE ${NORUMITO_QT_CONF} "[Paths]\nPrefix = ..\nPlugins = plugins\nTranslations = translations\n")
install(FILES ${NORUMITO_QT_CONF} DESTINATION bin)

# The same for the programs and tests in the build tree of a cross-build, run
# under Wine (where Z: is the Linux root): Qt's plugins from Qt for Windows,
# its Japanese texts from the build machine.
if(CMAKE_CROSSCOMPILING)
  file(WRITE ${CMAKE_BINARY_DIR}/qt.conf
    "[Paths]\nPrefix = Z:${QT6_INSTALL_PREFIX}\nTranslations = Z:${NORUMITO_QT_JAPANESE_DIR}\n")
endif()

# The installer: norumito-1.0-win64.exe, a 64-bit Unicode NSIS installer
# (cmake/windows/NSIS.template.in), with the two Start-menu entries named as
# the Linux menu names them.
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME norumito)
set(CPACK_PACKAGE_VENDOR norumito)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unit conversion drill for primary-school pupils")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Norumito)
set(CPACK_PACKAGE_FILE_NAME norumito-${PROJECT_VERSION}-win64)
set(CPACK_NSIS_DISPLAY_NAME "ノルミト変換")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NORUMITO_MENU_PUPIL "ノルミト変換")
set(CPACK_NORUMITO_MENU_TEACHER "ノルミト変換 確認表（先生用）")
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)

include(CPack)
