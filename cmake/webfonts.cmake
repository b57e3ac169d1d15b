# The fonts the browser build ships (a browser gives the program no system
# fonts): the look-alikes the desktop chooses for the layouts' fonts, cut
# down to the characters the program shows by tools/web/make_fonts.py with
# Debian's fontTools. Made in the browser build, and in the Linux test build
# for the test that every text the program shows is in them (tst_webfonts).
#
# Sets NORUMITO_WEB_FONTS (the folder), NORUMITO_WEB_FONT_FILES and
# NORUMITO_QT_JAPANESE (Qt's Japanese texts, which the page also carries),
# and the target norumito_web_fonts.

find_file(NORUMITO_FONT_PGOTHIC ipagp.ttf PATHS /usr/share/fonts/opentype/ipafont-gothic NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(NORUMITO_FONT_GOTHIC ipag.ttf PATHS /usr/share/fonts/opentype/ipafont-gothic NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(NORUMITO_FONT_SERIF LiberationSerif-BoldItalic.ttf PATHS /usr/share/fonts/truetype/liberation
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(NORUMITO_QT_JAPANESE qtbase_ja.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(NORUMITO_WEB_FONTS ${CMAKE_BINARY_DIR}/web-fonts)
set(NORUMITO_WEB_FONT_FILES ${NORUMITO_WEB_FONTS}/ipagp.ttf ${NORUMITO_WEB_FONTS}/ipag.ttf
                            ${NORUMITO_WEB_FONTS}/LiberationSerif-BoldItalic.ttf)
file(GLOB_RECURSE NORUMITO_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
add_custom_command(OUTPUT ${NORUMITO_WEB_FONT_FILES} ${NORUMITO_WEB_FONTS}/characters.txt
  COMMAND ${NORUMITO_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/make_fonts.py ${NORUMITO_WEB_FONTS}
          ${NORUMITO_QT_JAPANESE} ${CMAKE_SOURCE_DIR}/src
          ${NORUMITO_FONT_PGOTHIC} ${NORUMITO_FONT_GOTHIC} ${NORUMITO_FONT_SERIF}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/make_fonts.py ${NORUMITO_TEXT_SOURCES} ${NORUMITO_QT_JAPANESE}
  COMMENT "Cutting the page's fonts down to the program's characters"
  VERBATIM)
set_source_files_properties(${NORUMITO_WEB_FONT_FILES} PROPERTIES GENERATED TRUE)
add_custom_target(norumito_web_fonts DEPENDS ${NORUMITO_WEB_FONT_FILES})
