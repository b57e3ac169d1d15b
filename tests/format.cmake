# The code keeps its own style (.clang-format at the root) by itself: every
# C++ file under src/, tools/ and tests/ must come out of clang-format exactly
# as it is. A difference fails with clang-format's own report of where.
# To mend: clang-format -i FILE (CONTRIBUTING.md, "Formatting").
# Run as: cmake -DSOURCE_DIR=<repository> -DCLANG_FORMAT=<program> -P format.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT EXISTS "${SOURCE_DIR}/.clang-format")
  message(FATAL_ERROR "no .clang-format in ${SOURCE_DIR}")
endif()
set(files "")
foreach(folder src tools tests)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  list(APPEND files ${found})
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
execute_process(
  COMMAND "${CLANG_FORMAT}" --dry-run --Werror --style=file ${files}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE result
  ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "files that clang-format would change (clang-format -i FILE mends them):\n${report}")
endif()
message(STATUS "${count} files formatted as .clang-format says")
