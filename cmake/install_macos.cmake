# Install layout and installer for macOS (on paper: no Qt for macOS can be
# installed on this project's Linux machines; README.md tells the steps).
#
# Qt's deployment script copies the Qt libraries, plugins and translations
# each program needs into its bundle (macdeployqt); CPack then makes a disk
# image (DragNDrop).

if(Qt6_VERSION VERSION_LESS 6.5)
  message(FATAL_ERROR "The macOS install needs Qt 6.5 or later "
                      "(qt_generate_deploy_app_script); found ${Qt6_VERSION}.")
endif()

set(CPACK_PACKAGE_NAME norumito)
set(CPACK_PACKAGE_VENDOR norumito)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unit conversion drill for primary-school pupils")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Norumito)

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

include(CPack)
