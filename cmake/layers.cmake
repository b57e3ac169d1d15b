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
