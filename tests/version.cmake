# The version is written once, in project() of CMakeLists.txt; the files that
# must name it too say the same: the Debian changelog's newest entry (the
# package's version) and the metainfo's newest release (software centres).
# The installers' and the page's zip names are made from project() itself
# (CPack, and make_web_zip reading the build tree's cache).
# Run as: cmake -DSOURCE_DIR=<repository> -DVERSION=<project version> -P version.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT VERSION)
  message(FATAL_ERROR "no project version given")
endif()

set(faults "")

# The version in the first line of FILE that matches LINE, taken out by
# PICK (a regular expression whose first group is the version); a fault
# named by WHAT when it is not VERSION.
function(check_newest file line pick what)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "${line}")
  list(GET lines 0 newest)
  string(REGEX REPLACE "${pick}" "\\1" named "${newest}")
  if(NOT named STREQUAL VERSION)
    set(faults "${faults}\n  ${file}'s newest ${what} is ${named}" PARENT_SCOPE)
  endif()
endfunction()

check_newest(data/changelog "^norumito \\(" "^norumito \\(([^)]*)\\).*" entry)
check_newest(data/org.norumito.Norumito.metainfo.xml "<release " ".*<release version=\"([^\"]*)\".*" release)

if(faults)
  message(FATAL_ERROR "the version is ${VERSION} (CMakeLists.txt), but:${faults}")
endif()
message(STATUS "version ${VERSION} in CMakeLists.txt, data/changelog and the metainfo")
