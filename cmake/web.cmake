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
#
# Apart from them, only for ./bench.sh, the floor the page's start is measured
# against: an empty Qt window in the same page, DIR/site-floor (at the end).

# The fonts the page ships and Qt's Japanese texts (the letter prompt's
# buttons), inside the program as resources.
include(${CMAKE_CURRENT_LIST_DIR}/webfonts.cmake)

# The program's icon in the title bars Qt draws in the page, as pixels inside
# the program (the pupils' page and the teacher's check page).
include(${CMAKE_CURRENT_LIST_DIR}/webicon.cmake)
target_sources(norumito_shell PRIVATE ${NORUMITO_PAGE_ICON_PIXELS})
target_include_directories(norumito_shell PRIVATE ${NORUMITO_GENERATED})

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
target_link_libraries(norumito-probed PRIVATE norumito_core norumito_tickrecord)
set_target_properties(norumito-probed PROPERTIES OUTPUT_NAME norumito
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probed)
target_sources(norumito PRIVATE src/shell/webprobe_none.cpp)

# Qt's licence as Debian gives it: Debian 13 names Qt's core library
# libqt6core6t64, Debian 12 libqt6core6.
find_file(NORUMITO_QT_COPYRIGHT copyright PATHS /usr/share/doc/libqt6core6t64 /usr/share/doc/libqt6core6
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The page's files beside the program: web/, the icons, and the licences of
# what it carries (the fonts, Qt).
set(NORUMITO_WEB_PAGE_FILES
  ${CMAKE_SOURCE_DIR}/web/index.html index.html
  ${CMAKE_SOURCE_DIR}/web/norumito-page.js norumito-page.js
  ${CMAKE_SOURCE_DIR}/web/sha256.js sha256.js
  ${CMAKE_SOURCE_DIR}/web/norumito-page.css norumito-page.css
  ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest manifest.webmanifest
  ${CMAKE_SOURCE_DIR}/data/icons/org.norumito.Norumito.svg icon.svg
  ${CMAKE_SOURCE_DIR}/data/icons/256x256/org.norumito.Norumito.png icon-256.png
  ${CMAKE_SOURCE_DIR}/data/copyright licenses/norumito.txt
  /usr/share/doc/fonts-ipafont-gothic/copyright licenses/fonts-ipafont-gothic.txt
  /usr/share/doc/fonts-liberation/copyright licenses/fonts-liberation.txt
  ${NORUMITO_QT_COPYRIGHT} licenses/qt6-base.txt)
# The page is built on Qt 6.8 (scripts/qt_web.sh), which starts the program
# through its own loader, qtLoad() (qtloader.js, which the page loads before
# the program): the program's link names the module createQtAppInstance
# itself (below), for the page to hand to qtLoad().
if(Qt6Core_VERSION VERSION_LESS 6.8)
  message(FATAL_ERROR "The page is built with Qt 6.8 for the browser (scripts/qt_web.sh), "
                      "not Qt ${Qt6Core_VERSION}.")
endif()
list(APPEND NORUMITO_WEB_PAGE_FILES ${QT6_INSTALL_PREFIX}/plugins/platforms/qtloader.js qtloader.js)

# Asyncify (the modal boxes, below) rewrites the functions that a box's wait
# can pass through, so that the browser's stack can be put aside and brought
# back. Left to itself it rewrites nearly all of them, as any call through a
# function pointer or a virtual function might lead to a box: half as large
# again and slower to start on a slow device (against a build without it, the
# main window came 0.15 to 0.2 s later with the CPU slowed four times,
# docs/performance.md). It is
# told instead which functions can be on the stack while a box waits
# (ASYNCIFY_ONLY) and rewrites those alone: every function on the stacks of
# every wait the browser tests make (how they were read: docs/README-web.md),
# widened to the families they belong to, since the optimiser merges
# functions of the same code under one of their names. The names are those of
# the program's symbol table, a star standing for any text. A function
# missing here that is on the stack when a box waits makes the page fail at
# the box ("RuntimeError: unreachable" at the next call into the program), so
# every way to a box has a browser test: a tap, a click, a key, a timer, a
# screen reader's press, a window's showing, the storage's hand-over.
set(NORUMITO_WAIT_ON_STACK
  # The browser's way in: the module's calls through the function table,
  # embind's method calls, Qt's event listeners on the windows' elements
  # (pointer, keys, the screen reader's mirror, the text input), the timers
  # and the event loop that waits.
  main dynCall_* emscripten::internal::MethodInvoker* qstdweb::*
  QWasmWindow::* QWasmAccessibility::* QWasmInputContext::* QEventDispatcherWasm::* QEventLoop::*
  "std::__2::__function::__func<*>::operator()*" std::__2::__function::__value_func*
  # Qt's delivery of an event to a widget and of a signal to a slot.
  QCoreApplication::* QCoreApplicationPrivate::* QGuiApplication::* QGuiApplicationPrivate::*
  QApplication::* QApplicationPrivate::* QWindowSystemInterface::* "bool QWindowSystemInterface::*"
  "bool handleWindowSystemEvent*" QWidgetWindow::* QWindow::* QPlatformWindow::close* QShortcutMap::*
  "*::event(QEvent*)" "*::eventFilter(*)" "*::notify(*)" "*::timerEvent(QTimerEvent*)"
  "*::mousePressEvent(*)" "*::mouseReleaseEvent(*)" "*::keyPressEvent(*)" "*::keyReleaseEvent(*)"
  "*::mouseDoubleClickEvent(*)" "*::focusInEvent(*)" "*::showEvent(*)" "*::closeEvent(*)" "*::timeout(*)"
  QTimer::* QSingleShotTimer*
  QMetaObject::activate* "void doActivate*" QtPrivate::QCallableObject*
  QtPrivate::QSlotObject* QtPrivate::QPrivateSlotObject* QtPrivate::FunctorCall*
  # The controls that run a handler: buttons, radio buttons, lists, scroll
  # bars; a window shown, hidden or closed.
  QAbstractButton* QPushButton* QRadioButton* QButtonGroup* QAbstractSlider* QScrollBar* QAbstractItemView*
  QListView* QListWidget* QItemSelectionModel* QWidget::setVisible* QWidget::show* QWidget::hide*
  QWidget::close* QWidgetPrivate::show* QWidgetPrivate::hide* QWidgetPrivate::close* QWidgetPrivate::handleClose*
  # The boxes.
  QDialog* QMessageBox* QInputDialog*
  # The program's own: its start, the controls, the windows and their
  # handlers through the guard, the routes between the windows, the timers,
  # the boxes, the identity file and its hand-over to the browser's storage.
  runProgram* Application::* PushButton::* ListBox* RadioGroup* ScrollBar* StaticText* Form::* TF_Main::*
  TF_Jishu::* TF_Toroku::* runGuarded* Timer::* TickRecordingClock* JustShownGuard*
  "(anonymous namespace)::QtDialogs::*" "(anonymous namespace)::*Engine::*" "(anonymous namespace)::RadioItem::*"
  identity* osfile::* norumitoPersistDone)
list(JOIN NORUMITO_WAIT_ON_STACK "\n" wait_on_stack)
set(NORUMITO_WAIT_ON_STACK_FILE ${CMAKE_BINARY_DIR}/asyncify-wait-on-stack.txt)
file(CONFIGURE OUTPUT ${NORUMITO_WAIT_ON_STACK_FILE} CONTENT "${wait_on_stack}\n" @ONLY)

# What Qt's browser platform and its loader call on the module
# (qt_add_executable would add them; the program is a plain executable of the
# shared CMakeLists). Qt's platform finds its windows' elements through
# JSEvents and specialHTMLTargets and reaches the page through embind, and
# qtLoad() calls main() itself (callMain) once the module is made and asks
# for the module's file system (FS) whether or not it copies files in.
set(NORUMITO_WEB_RUNTIME_METHODS UTF16ToString,stringToUTF16,JSEvents,specialHTMLTargets,callMain,FS)
set(NORUMITO_WEB_MODULE_OPTIONS "SHELL:-s MODULARIZE=1" "SHELL:-s EXPORT_NAME=createQtAppInstance" -lembind)

# norumito_web_site(TARGET SITE [ALL] [PAGE_FILES from to...]): puts the
# program TARGET (linked as norumito.js and norumito.wasm) with the page's
# files (the pupils' page's unless told) into the folder SITE, made by the
# target TARGET_site.
function(norumito_web_site target site)
  cmake_parse_arguments(PARSE_ARGV 2 arg "ALL" "" "PAGE_FILES")
  set(copies ${NORUMITO_WEB_PAGE_FILES})
  if(arg_PAGE_FILES)
    set(copies ${arg_PAGE_FILES})
  endif()
  set(files)
  while(copies)
    list(POP_FRONT copies from to)
    add_custom_command(OUTPUT ${site}/${to}
      COMMAND ${CMAKE_COMMAND} -E copy ${from} ${site}/${to}
      DEPENDS ${from}
      VERBATIM)
    list(APPEND files ${site}/${to})
  endwhile()
  # The program beside the page, and its WebAssembly once more compressed
  # with gzip (norumito-gzip.wasm, a .wasm to every server, which sends it as
  # it is): the page downloads that one and unpacks it as it streams in, so
  # that a server that compresses nothing sends a third of the bytes.
  # Browsers without DecompressionStream read norumito.wasm. No name or time
  # in the gzip header: the same build gives the same bytes.
  add_custom_command(OUTPUT ${site}/norumito.js ${site}/norumito.wasm ${site}/norumito-gzip.wasm
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:${target}>/norumito.js
            $<TARGET_FILE_DIR:${target}>/norumito.wasm ${site}/
    COMMAND sh -c "gzip -9 -n -c '${site}/norumito.wasm' > '${site}/norumito-gzip.wasm'"
    DEPENDS ${target}
    VERBATIM)
  # Once every other file is there: what the page must know of the program
  # before it arrives (the size of its WebAssembly, for the progress bar), and
  # the service worker with this version's list of files, which keeps the
  # page in the browser for use without a network (web/norumito-sw.js).
  add_custom_command(OUTPUT ${site}/norumito-build.js ${site}/norumito-sw.js
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DWORKER=${CMAKE_SOURCE_DIR}/web/norumito-sw.js
            -P ${CMAKE_SOURCE_DIR}/cmake/web_build_info.cmake
    DEPENDS ${files} ${site}/norumito.js ${site}/norumito.wasm ${site}/norumito-gzip.wasm
            ${CMAKE_SOURCE_DIR}/web/norumito-sw.js ${CMAKE_SOURCE_DIR}/cmake/web_build_info.cmake
    VERBATIM)
  set(all)
  if(arg_ALL)
    set(all ALL)
  endif()
  add_custom_target(${target}_site ${all} DEPENDS ${files} ${site}/norumito.js ${site}/norumito-sw.js)
endfunction()

# norumito_web_program(TARGET SITE [PRE_JS script...] [PAGE_FILES from to...]
#                      [FONTS folder file...] [NO_SOUNDS]): links TARGET as
# the page's program, with the page's scripts PRE_JS in front, and puts it
# with the page's files into the folder SITE. The pupils' page by default;
# the teacher's check page gives its own page files (its index.html) and
# fonts, and carries no sounds.
function(norumito_web_program target site)
  cmake_parse_arguments(PARSE_ARGV 2 arg "NO_SOUNDS" "" "PRE_JS;PAGE_FILES;FONTS")
  set(pre_js ${arg_PRE_JS})
  set(page_files ${NORUMITO_WEB_PAGE_FILES})
  if(arg_PAGE_FILES)
    set(page_files ${arg_PAGE_FILES})
  endif()
  # Qt names a resource's generated files after the resource alone, so the
  # check page's fonts are a resource of another name.
  set(font_dir ${NORUMITO_WEB_FONTS})
  set(font_files ${NORUMITO_WEB_FONT_FILES})
  set(font_resource page_fonts)
  if(arg_FONTS)
    list(POP_FRONT arg_FONTS font_dir)
    set(font_files ${arg_FONTS})
    # After the folder's name, not its path: the same build in another
    # clone gives the same program.
    get_filename_component(font_folder ${font_dir} NAME)
    string(MAKE_C_IDENTIFIER "${font_folder}" font_resource)
  endif()
  qt_add_resources(${target} ${font_resource} PREFIX "/fonts" BASE ${font_dir}
                   FILES ${font_files})
  qt_add_resources(${target} "page_japanese" PREFIX "/translations" BASE /usr/share/qt6/translations
                   FILES ${NORUMITO_QT_JAPANESE})

  # The program's own links: modal boxes that wait inside a handler as on the
  # desktop (asyncify: the code after a box runs once the pupil has closed it),
  # the error guard's C++ exceptions, the browser's storage for the working
  # folder, the sounds inside the program, and the page's scripts in front.
  set(sound_options)
  if(NOT arg_NO_SOUNDS)
    add_dependencies(${target} norumito_sounds)
    foreach(sound MP0 MP1 MP2)
      list(APPEND sound_options "SHELL:--embed-file ${NORUMITO_RUN_DIR}/${sound}.wav@/norumito-data/${sound}.wav")
    endforeach()
  endif()
  set(pre_js_options)
  foreach(script IN LISTS pre_js)
    list(APPEND pre_js_options "SHELL:--pre-js ${script}")
  endforeach()
  target_link_options(${target} PRIVATE
    "SHELL:-s ASYNCIFY=1"
    "SHELL:-s ASYNCIFY_STACK_SIZE=65536"
    "SHELL:-s ASYNCIFY_ONLY=@${NORUMITO_WAIT_ON_STACK_FILE}"
    # What Qt's browser platform calls on the module (qt_add_executable would
    # add it; the program is a plain executable of the shared CMakeLists).
    "SHELL:-s EXPORTED_RUNTIME_METHODS=${NORUMITO_WEB_RUNTIME_METHODS}"
    ${NORUMITO_WEB_MODULE_OPTIONS}
    -Os
    # One more optimisation over the whole program after asyncify has
    # instrumented it (emcc optimises before): 0.34 MB less WebAssembly, 38 KB
    # less to download compressed (the whole page's download is a row of the
    # browser bench, docs/performance.md).
    "SHELL:-s BINARYEN_EXTRA_PASSES=-Oz"
    # No code built from text at run time (embind's callers are plain
    # functions instead), so that the page runs behind a strict
    # Content-Security-Policy: scripts from 'self' and 'wasm-unsafe-eval'.
    "SHELL:-s DYNAMIC_EXECUTION=0"
    -lidbfs.js
    ${pre_js_options}
    ${sound_options})
  # Qt's own link options switch the catching of exceptions off; given as a
  # library, this comes after them on the link line and wins.
  target_link_libraries(${target} PRIVATE "-sDISABLE_EXCEPTION_CATCHING=0")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${pre_js} ${NORUMITO_WAIT_ON_STACK_FILE})
  if(NOT arg_NO_SOUNDS)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${NORUMITO_WAVS})
  endif()

  norumito_web_site(${target} ${site} ALL PAGE_FILES ${page_files})
endfunction()

norumito_web_program(norumito ${CMAKE_BINARY_DIR}/site
  PRE_JS ${CMAKE_SOURCE_DIR}/web/storage.js ${CMAKE_SOURCE_DIR}/web/sound.js)
norumito_web_program(norumito-probed ${CMAKE_BINARY_DIR}/site-probed
  PRE_JS ${CMAKE_SOURCE_DIR}/web/storage.js ${CMAKE_SOURCE_DIR}/web/sound.js ${CMAKE_SOURCE_DIR}/web/probe.js)

# The benchmark's floor (tools/bench/floor_web.cpp): an empty Qt Widgets
# window with the page's three fonts, linked as the page's program is but
# without what the program itself asks for (its boxes' asyncify, its
# exceptions, its sounds, its scripts), and put in the same page, in
# DIR/site-floor. Built only when asked for (./bench.sh): the target
# norumito-floor_site.
add_executable(norumito-floor EXCLUDE_FROM_ALL tools/bench/floor_web.cpp)
target_link_libraries(norumito-floor PRIVATE Qt6::Widgets)
# Without the exceptions the whole build is compiled with for the program's
# error guard.
foreach(property COMPILE_OPTIONS LINK_OPTIONS)
  get_target_property(options norumito-floor ${property})
  list(REMOVE_ITEM options -fexceptions)
  set_property(TARGET norumito-floor PROPERTY ${property} ${options})
endforeach()
qt_add_resources(norumito-floor "floor_fonts" PREFIX "/fonts" BASE ${NORUMITO_WEB_FONTS}
                 FILES ${NORUMITO_WEB_FONT_FILES})
target_link_options(norumito-floor PRIVATE
  "SHELL:-s EXPORTED_RUNTIME_METHODS=${NORUMITO_WEB_RUNTIME_METHODS}"
  ${NORUMITO_WEB_MODULE_OPTIONS}
  -Os
  "SHELL:-s BINARYEN_EXTRA_PASSES=-Oz"
  "SHELL:-s DYNAMIC_EXECUTION=0")
set_target_properties(norumito-floor PROPERTIES OUTPUT_NAME norumito
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/floor)
norumito_web_site(norumito-floor ${CMAKE_BINARY_DIR}/site-floor)

# The teacher's check window as a page of its own (./package.sh check-web):
# the desktop's check window and day sheet (tools/teacher/), the sheet's PDF
# handed to the browser (sheetoutput_web.cpp), the day from the page's
# address (check_web.cpp). The same loader, service worker and build step as
# the pupils' page, its own index.html; it keeps nothing in the browser's
# storage and plays no sound. Linked twice like the pupils' page:
#   norumito-check-web         the page a school serves (DIR/check-site);
#   norumito-check-web-probed  with the same read-only probe, for the browser
#                              tests (DIR/check-site-probed).
set(NORUMITO_CHECK_WEB_PAGE_FILES ${NORUMITO_WEB_PAGE_FILES})
list(REMOVE_AT NORUMITO_CHECK_WEB_PAGE_FILES 0 1 8 9)
list(PREPEND NORUMITO_CHECK_WEB_PAGE_FILES ${CMAKE_SOURCE_DIR}/web/check/index.html index.html)
add_library(norumito_teacher_web STATIC
  tools/teacher/checktable.cpp tools/teacher/checktable.h
  tools/teacher/checkwindow.cpp tools/teacher/checkwindow.h
  tools/teacher/daysheet.cpp tools/teacher/daysheet.h
  tools/teacher/sheetoutput_web.cpp tools/teacher/sheetoutput_web.h)
target_include_directories(norumito_teacher_web PUBLIC ${CMAKE_SOURCE_DIR}/tools/teacher)
target_link_libraries(norumito_teacher_web PUBLIC norumito_core)
add_custom_target(norumito_check_web_fonts DEPENDS ${NORUMITO_CHECK_WEB_FONT_FILES})
foreach(variant "" "-probed")
  set(target norumito-check-web${variant})
  add_executable(${target} tools/teacher/check_web.cpp)
  if(variant)
    target_sources(${target} PRIVATE src/shell/webprobe.cpp)
    target_link_libraries(${target} PRIVATE norumito_teacher_web norumito_tickrecord)
    set(check_pre_js ${CMAKE_SOURCE_DIR}/web/probe.js)
  else()
    target_sources(${target} PRIVATE src/shell/webprobe_none.cpp)
    target_link_libraries(${target} PRIVATE norumito_teacher_web)
    set(check_pre_js)
  endif()
  add_dependencies(${target} norumito_check_web_fonts)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME norumito
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/check${variant})
  target_compile_definitions(${target} PRIVATE NORUMITO_VERSION="${PROJECT_VERSION}")
  norumito_web_program(${target} ${CMAKE_BINARY_DIR}/check-site${variant} NO_SOUNDS
    PRE_JS ${check_pre_js}
    PAGE_FILES ${NORUMITO_CHECK_WEB_PAGE_FILES}
    FONTS ${NORUMITO_CHECK_WEB_FONTS} ${NORUMITO_CHECK_WEB_FONT_FILES})
endforeach()
