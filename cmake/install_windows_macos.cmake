# Install layout and installers for Windows and macOS. These builds are not
# made by this project's test run (no Qt for Windows or macOS can be installed
# on its Linux machines); README.md, "Windows and macOS", tells the steps.
#
# Qt's deployment script copies the Qt libraries, plugins and translations
# each program needs next to it (windeployqt) or into its bundle
# (macdeployqt); CPack then makes the installer: NSIS on Windows, with a
# Start-menu entry for the pupils' program and one for the teacher's window,
# and a disk image (DragNDrop) on macOS.

if(Qt6_VERSION VERSION_LESS 6.5)
  message(FATAL_ERROR "The Windows and macOS install needs Qt 6.5 or later "
                      "(qt_generate_deploy_app_script); found ${Qt6_VERSION}.")
endif()

set(CPACK_PACKAGE_NAME norumito)
set(CPACK_PACKAGE_VENDOR norumito)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unit conversion drill for primary-school pupils")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Norumito)

if(WIN32)
  # The pupils' program is a windowed program: no console opens with it. The
  # teacher's tool stays a console program, since its command line prints.
  set_target_properties(norumito PROPERTIES WIN32_EXECUTABLE ON)
  # bin\norumito.exe finds the sounds in share\norumito, as on Linux.
  install(TARGETS norumito norumito-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${NORUMITO_WAVS} DESTINATION ${CMAKE_INSTALL_DATADIR}/norumito)
  foreach(target norumito norumito-check)
    qt_generate_deploy_app_script(TARGET ${target} OUTPUT_SCRIPT deploy_script)
    install(SCRIPT ${deploy_script})
  endforeach()
  # Visual C++'s run-time libraries beside the programs (windeployqt brings
  # MinGW's own when the MinGW preset builds).
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
  include(InstallRequiredSystemLibraries)

  set(CPACK_GENERATOR NSIS)
  set(CPACK_NSIS_DISPLAY_NAME Norumito)
  set(CPACK_NSIS_PACKAGE_NAME Norumito)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # The pupils' entry works in each login's own folder (%LOCALAPPDATA%\norumito,
  # made with Data.txt holding "Z" on first start), as the Linux menu entry
  # does; the teacher's entry opens the check window. The names are plain
  # ASCII: CMake's NSIS template does not declare the script as Unicode.
  set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Norumito.lnk' '$INSTDIR\\\\bin\\\\norumito.exe' '--user-folder'
  CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Norumito check window.lnk' '$INSTDIR\\\\bin\\\\norumito-check.exe' '--window'")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA
    "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Norumito.lnk'
  Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Norumito check window.lnk'")
elseif(APPLE)
  # Two application bundles: norumito.app with the sounds in its Resources
  # folder (the program looks there, see NORUMITO_DATA_FROM_BIN), and
  # norumito-check.app, the teacher's tool.
  set_target_properties(norumito norumito-check PROPERTIES
    MACOSX_BUNDLE ON
    MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
    MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION})
  set_target_properties(norumito PROPERTIES
    MACOSX_BUNDLE_BUNDLE_NAME "ノルミト変換"
    MACOSX_BUNDLE_GUI_IDENTIFIER org.norumito.Norumito)
  set_target_properties(norumito-check PROPERTIES
    MACOSX_BUNDLE_BUNDLE_NAME norumito-check
    MACOSX_BUNDLE_GUI_IDENTIFIER org.norumito.Norumito.Check)
  install(TARGETS norumito norumito-check BUNDLE DESTINATION .)
  install(FILES ${NORUMITO_WAVS} DESTINATION norumito.app/Contents/Resources)
  foreach(target norumito norumito-check)
    qt_generate_deploy_app_script(TARGET ${target} OUTPUT_SCRIPT deploy_script)
    install(SCRIPT ${deploy_script})
  endforeach()

  set(CPACK_GENERATOR DragNDrop)
  set(CPACK_DMG_VOLUME_NAME Norumito)
endif()

include(CPack)
