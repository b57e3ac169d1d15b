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

file(STRINGS "${SOURCE_DIR}/data/changelog" entries REGEX "^norumito \\(")
list(GET entries 0 newest)
string(REGEX REPLACE "^norumito \\(([^)]*)\\).*" "\\1" changelog "${newest}")
if(NOT changelog STREQUAL VERSION)
  string(APPEND faults "\n  data/changelog's newest entry is ${changelog}")
endif()

file(STRINGS "${SOURCE_DIR}/data/org.norumito.Norumito.metainfo.xml" releases REGEX "<release ")
list(GET releases 0 newest)
string(REGEX REPLACE ".*<release version=\"([^\"]*)\".*" "\\1" metainfo "${newest}")
if(NOT metainfo STREQUAL VERSION)
  string(APPEND faults "\n  data/org.norumito.Norumito.metainfo.xml's newest release is ${metainfo}")
endif()

if(faults)
  message(FATAL_ERROR "the version is ${VERSION} (CMakeLists.txt), but:${faults}")
endif()
message(STATUS "version ${VERSION} in CMakeLists.txt, data/changelog and the metainfo")
