# The parts of the program depend downwards only: shell -> windows -> logic
# and platform, logic -> the Qt Core half of platform (the libraries and their
# links are in CMakeLists.txt; the linker and each library's own view of the
# headers hold the rest). By folder, this checks what those cannot see: a
# window includes no other window (only its own header), and nothing below
# the shell includes the shell, so each window stays a leaf that the shell
# alone routes between. What differs by system stays out of the
# windows and the rules: no system #if in windows/ or logic/ (a seam's
# per-system files under platform/ hold it).
# Run as: cmake -DSOURCE_DIR=<repository>/src -P layering.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "no source folder: ${SOURCE_DIR}")
endif()

set(below_platform platform)
set(below_logic platform logic)
set(below_windows platform logic windows)

set(checked 0)
set(faults "")
foreach(part platform logic windows)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${part}/*.h" "${SOURCE_DIR}/${part}/*.cpp")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    get_filename_component(base "${file}" NAME_WE)
    file(STRINGS "${file}" lines ENCODING UTF-8 REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([a-z]+)/([^\"]+)\".*" "\\1" folder "${line}")
      string(REGEX REPLACE "^#include \"([a-z]+)/([^\"]+)\".*" "\\2" header "${line}")
      get_filename_component(included "${header}" NAME_WE)
      if(NOT folder IN_LIST below_${part})
        string(APPEND faults "\n  ${part}/${base}: ${line}")
      elseif(part STREQUAL "windows" AND folder STREQUAL "windows" AND NOT included STREQUAL base)
        string(APPEND faults "\n  ${part}/${base} includes another window: ${line}")
      endif()
    endforeach()
    if(part STREQUAL "windows" OR part STREQUAL "logic")
      file(STRINGS "${file}" lines ENCODING UTF-8
           REGEX "^#[ ]*(if|ifdef|ifndef|elif).*(Q_OS_|_WIN32|_WIN64|__EMSCRIPTEN__|__linux__|__APPLE__)")
      foreach(line IN LISTS lines)
        string(APPEND faults "\n  ${part}/${base} asks which system it is on: ${line}")
      endforeach()
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(faults)
  message(FATAL_ERROR "includes against the layering:${faults}")
endif()
message(STATUS "${checked} files depend downwards only")
