# The fonts the browser build ships (a browser gives the program no system
# fonts): the look-alikes the desktop chooses for the layouts' fonts, cut
# down to the characters the program shows by tools/web/make_fonts.py with
# Debian's fontTools. Made in the browser build, and in the Linux test build
# for the test that every text the program shows is in them (tst_webfonts).
#
# Sets NORUMITO_WEB_FONT_NAMES (the fonts' file names: this list is the one
# place that names them; the page's program loads whatever the folder holds),
# NORUMITO_WEB_FONTS (the folder), NORUMITO_WEB_FONT_FILES and
# NORUMITO_QT_JAPANESE (Qt's Japanese texts, which the page also carries),
# and the target norumito_web_fonts.

# The P Gothic and the Gothic of IPA (fonts-ipafont-gothic) for the layouts'
# MS P Gothic and MS Gothic, Liberation Serif (fonts-liberation) for Times
# New Roman.
set(NORUMITO_WEB_FONT_NAMES ipagp.ttf ipag.ttf LiberationSerif-BoldItalic.ttf)
set(NORUMITO_WEB_FONT_SOURCES)
foreach(name IN LISTS NORUMITO_WEB_FONT_NAMES)
  string(MAKE_C_IDENTIFIER "NORUMITO_FONT_${name}" variable)
  find_file(${variable} ${name}
            PATHS /usr/share/fonts/opentype/ipafont-gothic /usr/share/fonts/truetype/liberation
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  list(APPEND NORUMITO_WEB_FONT_SOURCES ${${variable}})
endforeach()
find_file(NORUMITO_QT_JAPANESE qtbase_ja.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(NORUMITO_WEB_FONTS ${CMAKE_BINARY_DIR}/web-fonts)
list(TRANSFORM NORUMITO_WEB_FONT_NAMES PREPEND ${NORUMITO_WEB_FONTS}/ OUTPUT_VARIABLE NORUMITO_WEB_FONT_FILES)
file(GLOB_RECURSE NORUMITO_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
add_custom_command(OUTPUT ${NORUMITO_WEB_FONT_FILES} ${NORUMITO_WEB_FONTS}/characters.txt
  COMMAND ${NORUMITO_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/make_fonts.py ${NORUMITO_WEB_FONTS}
          ${NORUMITO_QT_JAPANESE} ${CMAKE_SOURCE_DIR}/src
          ${NORUMITO_WEB_FONT_SOURCES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/make_fonts.py ${NORUMITO_TEXT_SOURCES} ${NORUMITO_QT_JAPANESE}
  COMMENT "Cutting the page's fonts down to the program's characters"
  VERBATIM)
set_source_files_properties(${NORUMITO_WEB_FONT_FILES} PROPERTIES GENERATED TRUE)
add_custom_target(norumito_web_fonts DEPENDS ${NORUMITO_WEB_FONT_FILES})

# The same fonts for the teacher's check page (cmake/web.cmake), cut down to
# the characters of its window and sheet (tools/teacher/) as well; the
# pupils' page does not carry them. Sets NORUMITO_CHECK_WEB_FONTS (the folder)
# and NORUMITO_CHECK_WEB_FONT_FILES.
set(NORUMITO_CHECK_WEB_FONTS ${CMAKE_BINARY_DIR}/check-web-fonts)
list(TRANSFORM NORUMITO_WEB_FONT_NAMES PREPEND ${NORUMITO_CHECK_WEB_FONTS}/ OUTPUT_VARIABLE NORUMITO_CHECK_WEB_FONT_FILES)
file(GLOB NORUMITO_CHECK_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/teacher/*.cpp ${CMAKE_SOURCE_DIR}/tools/teacher/*.h)
add_custom_command(OUTPUT ${NORUMITO_CHECK_WEB_FONT_FILES} ${NORUMITO_CHECK_WEB_FONTS}/characters.txt
  COMMAND ${NORUMITO_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/make_fonts.py ${NORUMITO_CHECK_WEB_FONTS}
          ${NORUMITO_QT_JAPANESE} "${CMAKE_SOURCE_DIR}/src:${CMAKE_SOURCE_DIR}/tools/teacher"
          ${NORUMITO_WEB_FONT_SOURCES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/make_fonts.py ${NORUMITO_TEXT_SOURCES} ${NORUMITO_CHECK_TEXT_SOURCES}
          ${NORUMITO_QT_JAPANESE}
  COMMENT "Cutting the check page's fonts down to its characters"
  VERBATIM)
set_source_files_properties(${NORUMITO_CHECK_WEB_FONT_FILES} PROPERTIES GENERATED TRUE)
