# Writes what the page and its service worker know of this build, once every
# other file of the page is in the folder SITE:
#
#   SITE/norumito-build.js  read by the page before it downloads the program:
#                           the size of the program's WebAssembly in bytes, for
#                           the progress bar (a server that compresses the
#                           download announces only the compressed size), the
#                           version's name, and the version's files (all but
#                           these two), each with its size and SHA-256;
#   SITE/norumito-sw.js     the service worker (WORKER, web/norumito-sw.js) with
#                           the list of this version in front of it: every file
#                           in SITE, each with its size and SHA-256, and the
#                           version's name, made from all of them. Any changed
#                           file changes the worker's bytes, which is how a
#                           browser finds a new version on the server.
#
# usage: cmake -DSITE=build-web/site -DWORKER=web/norumito-sw.js -P web_build_info.cmake
cmake_minimum_required(VERSION 3.19)

foreach(var SITE WORKER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "web_build_info.cmake needs -D${var}=...")
  endif()
endforeach()

set(build_info norumito-build.js)
set(worker norumito-sw.js)

# One line per file, "name size sha256", in the order of their names.
function(describe name out)
  file(SIZE ${SITE}/${name} size)
  file(SHA256 ${SITE}/${name} sha)
  set(${out} "${name} ${size} ${sha}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE names LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names ${build_info} ${worker})
list(SORT names)
if(NOT "norumito.wasm" IN_LIST names OR NOT "index.html" IN_LIST names)
  message(FATAL_ERROR "${SITE} holds no page: index.html and norumito.wasm are missing")
endif()

# The version: named after every file but the two written here (which
# follow from the others) and the worker's own code.
set(lines)
foreach(name IN LISTS names)
  describe(${name} line)
  list(APPEND lines "${line}")
endforeach()
file(SHA256 ${WORKER} worker_sha)
string(JOIN "\n" described ${lines} "worker ${worker_sha}")
string(SHA256 version "${described}")
string(SUBSTRING ${version} 0 16 version)

# The lines "name size sha256" as the scripts read them: a JavaScript array
# of [name, size, sha256].
function(as_entries out)
  set(entries)
  foreach(line IN LISTS ARGN)
    string(REPLACE " " ";" fields "${line}")
    list(GET fields 0 name)
    list(GET fields 1 size)
    list(GET fields 2 sha)
    list(APPEND entries "[\"${name}\",${size},\"${sha}\"]")
  endforeach()
  string(JOIN "," entries ${entries})
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The same list for the page: it checks every file of the program against it
# before it runs, wherever the file came from.
as_entries(entries ${lines})
file(SIZE ${SITE}/norumito.wasm wasm_size)
file(WRITE ${SITE}/${build_info}
  "// Made by the build: what the page knows of the program before it arrives.\n"
  "self.norumitoBuild = { wasmSize: ${wasm_size}, version: \"${version}\", files: [${entries}] };\n")

# The list the worker keeps, norumito-build.js included.
describe(${build_info} line)
list(APPEND lines "${line}")
as_entries(entries ${lines})
file(READ ${WORKER} worker_code)
file(WRITE ${SITE}/${worker}
  "// Made by the build: the files of this version of the page, each with its size and SHA-256.\n"
  "self.norumitoRelease = {\"version\":\"${version}\",\"files\":[${entries}]};\n"
  "${worker_code}")
