# Writes OUT, the script the page reads before it downloads the program: the
# size of the program's WebAssembly WASM in bytes, for the progress bar (a
# server that compresses the download announces only the compressed size).
#
# usage: cmake -DWASM=site/norumito.wasm -DOUT=site/norumito-build.js -P web_build_info.cmake
file(SIZE ${WASM} size)
file(WRITE ${OUT} "// Made by the build: what the page knows of the program before it arrives.\n"
                  "self.norumitoBuild = { wasmSize: ${size} };\n")
