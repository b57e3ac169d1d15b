# The browser build (Qt for WebAssembly, scripts/qt_web.sh): the program as a
# web page. The same code as on the desktop, with the browser's sound
# (platform/audio_web.cpp), storage (web/storage.js) and fonts; the page
# around it is web/. ./package.sh web makes the folder a school puts on its
# web server.

# The fonts the page ships and Qt's Japanese texts (the letter prompt's
# buttons), inside the program as resources.
include(${CMAKE_CURRENT_LIST_DIR}/webfonts.cmake)
qt_add_resources(norumito "page_fonts" PREFIX "/fonts" BASE ${NORUMITO_WEB_FONTS}
                 FILES ${NORUMITO_WEB_FONT_FILES})
qt_add_resources(norumito "page_japanese" PREFIX "/translations" BASE /usr/share/qt6/translations
                 FILES ${NORUMITO_QT_JAPANESE})

# The program's own links: modal boxes that wait inside a handler as on the
# desktop (asyncify: the code after a box runs once the pupil has closed it),
# the error guard's C++ exceptions, the browser's storage for the working
# folder, the sounds inside the program, and the page's scripts in front.
add_dependencies(norumito norumito_sounds)
target_link_options(norumito PRIVATE
  "SHELL:-s ASYNCIFY=1"
  "SHELL:-s ASYNCIFY_STACK_SIZE=65536"
  # What Qt's browser platform calls on the module (qt_add_executable would
  # add it; the program is a plain executable of the shared CMakeLists).
  "SHELL:-s EXPORTED_RUNTIME_METHODS=UTF16ToString,stringToUTF16"
  -Os
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/storage.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/sound.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/probe.js"
  "SHELL:--embed-file ${NORUMITO_RUN_DIR}/MP0.wav@/norumito-data/MP0.wav"
  "SHELL:--embed-file ${NORUMITO_RUN_DIR}/MP1.wav@/norumito-data/MP1.wav"
  "SHELL:--embed-file ${NORUMITO_RUN_DIR}/MP2.wav@/norumito-data/MP2.wav")
# Qt's own link options switch the catching of exceptions off; given as a
# library, this comes after them on the link line and wins.
target_link_libraries(norumito PRIVATE "-sDISABLE_EXCEPTION_CATCHING=0")
set_property(TARGET norumito APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/storage.js ${CMAKE_SOURCE_DIR}/web/sound.js ${CMAKE_SOURCE_DIR}/web/probe.js
  ${NORUMITO_WAVS})

# The page: the program beside the files of web/, the icons, and the
# licences of what it carries (the fonts, Qt), in one folder.
set(NORUMITO_WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(NORUMITO_WEB_COPIES
  ${CMAKE_SOURCE_DIR}/web/index.html index.html
  ${CMAKE_SOURCE_DIR}/web/norumito-page.js norumito-page.js
  ${CMAKE_SOURCE_DIR}/web/norumito-page.css norumito-page.css
  ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest manifest.webmanifest
  ${CMAKE_SOURCE_DIR}/data/icons/org.norumito.Norumito.svg icon.svg
  ${CMAKE_SOURCE_DIR}/data/icons/256x256/org.norumito.Norumito.png icon-256.png
  ${CMAKE_SOURCE_DIR}/data/copyright licenses/norumito.txt
  /usr/share/doc/fonts-ipafont-gothic/copyright licenses/fonts-ipafont-gothic.txt
  /usr/share/doc/fonts-liberation/copyright licenses/fonts-liberation.txt
  /usr/share/doc/libqt6core6/copyright licenses/qt6-base.txt)
set(NORUMITO_WEB_SITE_FILES)
while(NORUMITO_WEB_COPIES)
  list(POP_FRONT NORUMITO_WEB_COPIES from to)
  add_custom_command(OUTPUT ${NORUMITO_WEB_SITE}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${NORUMITO_WEB_SITE}/${to}
    DEPENDS ${from}
    VERBATIM)
  list(APPEND NORUMITO_WEB_SITE_FILES ${NORUMITO_WEB_SITE}/${to})
endwhile()
add_custom_command(OUTPUT ${NORUMITO_WEB_SITE}/norumito.js ${NORUMITO_WEB_SITE}/norumito.wasm
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:norumito>/norumito.js $<TARGET_FILE_DIR:norumito>/norumito.wasm
          ${NORUMITO_WEB_SITE}/
  DEPENDS norumito
  VERBATIM)
add_custom_target(norumito_site ALL DEPENDS ${NORUMITO_WEB_SITE_FILES} ${NORUMITO_WEB_SITE}/norumito.js)
