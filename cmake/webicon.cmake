# The program's icon in the page's title bars (pageWindowIcon() in
# src/shell/start/program_web.cpp), at the small sizes they draw it: Qt 6.8 at
# ten pixels for each of the screen's device pixels, Qt 6.4 in a square of
# about sixteen. Made into pixels when the program is built
# (tools/web/icon_pixels.py), so that the page decodes no picture at its start;
# tst_webicon checks them against the pictures on the Linux build.
set(NORUMITO_PAGE_ICON_PICTURES)
foreach(size 16 24 32)
  list(APPEND NORUMITO_PAGE_ICON_PICTURES ${CMAKE_SOURCE_DIR}/data/icons/${size}x${size}/org.norumito.Norumito.png)
endforeach()
set(NORUMITO_PAGE_ICON_PIXELS ${NORUMITO_GENERATED}/page_icon_pixels.inc)
if(NOT TARGET norumito_page_icon)
  add_custom_command(OUTPUT ${NORUMITO_PAGE_ICON_PIXELS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NORUMITO_GENERATED}
    COMMAND ${NORUMITO_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/icon_pixels.py ${NORUMITO_PAGE_ICON_PIXELS}
            ${NORUMITO_PAGE_ICON_PICTURES}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/icon_pixels.py ${NORUMITO_PAGE_ICON_PICTURES}
    COMMENT "Making the page's icon pixels"
    VERBATIM)
  add_custom_target(norumito_page_icon DEPENDS ${NORUMITO_PAGE_ICON_PIXELS})
endif()
