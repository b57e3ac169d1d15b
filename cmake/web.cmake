# The browser build (Qt for WebAssembly, scripts/qt_web.sh): the program as a
# web page. The same code as on the desktop, with the browser's sound
# (platform/sound/audio_web.cpp), storage (web/storage.js) and fonts; the page
# around it is web/. ./package.sh web makes the folder a school puts on its
# web server.
#
# The program is linked twice from the same compiled code:
#   norumito         the page a school serves (DIR/site);
#   norumito-probed  the same page with the read-only probe the browser tests
#                    and the benchmark drive it through (shell/webprobe.cpp,
#                    web/probe.js), in DIR/site-probed. The probe can read the
#                    question bank's answers, so it never goes to a school.

# The fonts the page ships and Qt's Japanese texts (the letter prompt's
# buttons), inside the program as resources.
include(${CMAKE_CURRENT_LIST_DIR}/webfonts.cmake)

# Qt's browser platform carries three Latin fonts of its own (DejaVu Sans,
# DejaVu Sans Mono, Bitstream Vera Sans: 1.1 MB, packed inside the program)
# and unpacks and reads all three at every start, only to fall back on them.
# The program draws every text in the fonts above, which hold each character
# it shows and every printable ASCII character a pupil can type; left out,
# the page is 1 MB smaller to download and starts sooner. (Qt's platform
# reads its fonts from the resource this object registers, and goes on
# without them when the resource is not there.)
set_property(TARGET Qt6::QWasmIntegrationPlugin_resources_1 PROPERTY IMPORTED_OBJECTS_RELEASE "")

add_executable(norumito-probed src/shell/main.cpp src/shell/webprobe.cpp)
target_link_libraries(norumito-probed PRIVATE norumito_core)
set_target_properties(norumito-probed PROPERTIES OUTPUT_NAME norumito
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probed)
target_sources(norumito PRIVATE src/shell/webprobe_none.cpp)

# The page's files beside the program: web/, the icons, and the licences of
# what it carries (the fonts, Qt).
set(NORUMITO_WEB_PAGE_FILES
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

# norumito_web_program(TARGET SITE PRE_JS...): links TARGET as the page's
# program, with the page's scripts PRE_JS in front, and puts it with the
# page's files into the folder SITE.
function(norumito_web_program target site)
  set(pre_js ${ARGN})
  qt_add_resources(${target} "page_fonts" PREFIX "/fonts" BASE ${NORUMITO_WEB_FONTS}
                   FILES ${NORUMITO_WEB_FONT_FILES})
  qt_add_resources(${target} "page_japanese" PREFIX "/translations" BASE /usr/share/qt6/translations
                   FILES ${NORUMITO_QT_JAPANESE})
  # The title bars Qt draws in the page show the program's icon: at 64
  # pixels, sharp on a screen of twice the density, with a sixteenth of the
  # 256 one's pixels to decode at every start.
  qt_add_resources(${target} "page_icon" PREFIX "/icons" BASE ${CMAKE_SOURCE_DIR}/data/icons/64x64
                   FILES ${CMAKE_SOURCE_DIR}/data/icons/64x64/org.norumito.Norumito.png)

  # The program's own links: modal boxes that wait inside a handler as on the
  # desktop (asyncify: the code after a box runs once the pupil has closed it),
  # the error guard's C++ exceptions, the browser's storage for the working
  # folder, the sounds inside the program, and the page's scripts in front.
  add_dependencies(${target} norumito_sounds)
  set(pre_js_options)
  foreach(script IN LISTS pre_js)
    list(APPEND pre_js_options "SHELL:--pre-js ${script}")
  endforeach()
  target_link_options(${target} PRIVATE
    "SHELL:-s ASYNCIFY=1"
    "SHELL:-s ASYNCIFY_STACK_SIZE=65536"
    # What Qt's browser platform calls on the module (qt_add_executable would
    # add it; the program is a plain executable of the shared CMakeLists).
    "SHELL:-s EXPORTED_RUNTIME_METHODS=UTF16ToString,stringToUTF16"
    -Os
    # One more optimisation over the whole program after asyncify has
    # instrumented it (emcc optimises before): 0.34 MB less WebAssembly, 38 KB
    # less to download compressed (5.46 MB for every file of the page).
    "SHELL:-s BINARYEN_EXTRA_PASSES=-Oz"
    # No code built from text at run time (embind's callers are plain
    # functions instead), so that the page runs behind a strict
    # Content-Security-Policy: scripts from 'self' and 'wasm-unsafe-eval'.
    "SHELL:-s DYNAMIC_EXECUTION=0"
    -lidbfs.js
    ${pre_js_options}
    "SHELL:--embed-file ${NORUMITO_RUN_DIR}/MP0.wav@/norumito-data/MP0.wav"
    "SHELL:--embed-file ${NORUMITO_RUN_DIR}/MP1.wav@/norumito-data/MP1.wav"
    "SHELL:--embed-file ${NORUMITO_RUN_DIR}/MP2.wav@/norumito-data/MP2.wav")
  # Qt's own link options switch the catching of exceptions off; given as a
  # library, this comes after them on the link line and wins.
  target_link_libraries(${target} PRIVATE "-sDISABLE_EXCEPTION_CATCHING=0")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${pre_js} ${NORUMITO_WAVS})

  set(copies ${NORUMITO_WEB_PAGE_FILES})
  set(files)
  while(copies)
    list(POP_FRONT copies from to)
    add_custom_command(OUTPUT ${site}/${to}
      COMMAND ${CMAKE_COMMAND} -E copy ${from} ${site}/${to}
      DEPENDS ${from}
      VERBATIM)
    list(APPEND files ${site}/${to})
  endwhile()
  # The program beside the page.
  add_custom_command(OUTPUT ${site}/norumito.js ${site}/norumito.wasm
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:${target}>/norumito.js
            $<TARGET_FILE_DIR:${target}>/norumito.wasm ${site}/
    DEPENDS ${target}
    VERBATIM)
  # Once every other file is there: what the page must know of the program
  # before it arrives (the size of its WebAssembly, for the progress bar), and
  # the service worker with this version's list of files, which keeps the
  # page in the browser for use without a network (web/norumito-sw.js).
  add_custom_command(OUTPUT ${site}/norumito-build.js ${site}/norumito-sw.js
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DWORKER=${CMAKE_SOURCE_DIR}/web/norumito-sw.js
            -P ${CMAKE_SOURCE_DIR}/cmake/web_build_info.cmake
    DEPENDS ${files} ${site}/norumito.js ${site}/norumito.wasm ${CMAKE_SOURCE_DIR}/web/norumito-sw.js
            ${CMAKE_SOURCE_DIR}/cmake/web_build_info.cmake
    VERBATIM)
  add_custom_target(${target}_site ALL DEPENDS ${files} ${site}/norumito.js ${site}/norumito-sw.js)
endfunction()

norumito_web_program(norumito ${CMAKE_BINARY_DIR}/site
  ${CMAKE_SOURCE_DIR}/web/storage.js ${CMAKE_SOURCE_DIR}/web/sound.js)
norumito_web_program(norumito-probed ${CMAKE_BINARY_DIR}/site-probed
  ${CMAKE_SOURCE_DIR}/web/storage.js ${CMAKE_SOURCE_DIR}/web/sound.js ${CMAKE_SOURCE_DIR}/web/probe.js)
