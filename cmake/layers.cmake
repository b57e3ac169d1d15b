# The layers of the program's code (CMakeLists.txt) and what each may see.
#
# norumito_layer(TARGET FOLDER LINKS SOURCE...) makes the static library
# TARGET of the sources under src/FOLDER, linking LINKS (a list: the layers
# below it and the Qt modules it needs). Its code is compiled against a
# folder of its own in the build tree that holds only src/FOLDER and the
# folders of the layers it links, so `#include "FOLDER/x.h"` of a layer above
# finds no file. Layers below a layer pass their folders on to it.

set(NORUMITO_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

function(norumito_layer target folder links)
  add_library(${target} STATIC ${ARGN})
  set(view ${NORUMITO_LAYER_ROOT}/${target})
  file(MAKE_DIRECTORY ${view})
  if(NOT EXISTS ${view}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC COPY_ON_ERROR)
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${view}>)
  target_link_libraries(${target} PUBLIC ${links})
endfunction()

# norumito_seam(TARGET FOLDER UNIX FILE... WINDOWS FILE... WEB FILE...) adds to
# TARGET the files of src/FOLDER that NORUMITO_SYSTEM (UNIX, WINDOWS or WEB)
# takes: one side of a seam whose header every system shares.
function(norumito_seam target folder)
  cmake_parse_arguments(PARSE_ARGV 2 SEAM "" "" "UNIX;WINDOWS;WEB")
  if(NOT SEAM_${NORUMITO_SYSTEM})
    message(FATAL_ERROR "src/${folder} has no file for ${NORUMITO_SYSTEM}")
  endif()
  list(TRANSFORM SEAM_${NORUMITO_SYSTEM} PREPEND ${CMAKE_SOURCE_DIR}/src/${folder}/ OUTPUT_VARIABLE files)
  target_sources(${target} PRIVATE ${files})
endfunction()
