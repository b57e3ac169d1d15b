# Cross-building for 64-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix). Used for Qt for Windows itself
# (scripts/qt_windows.sh), for the programs and their tests (preset
# windows-cross), and for the Windows build of the identity file's module
# (tests/osfile/).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# Qt for Windows, when given (NORUMITO_QT_WINDOWS, the folder that
# scripts/qt_windows.sh prints): its packages are searched there, and its
# tools (moc, rcc, uic) are this machine's Qt of the same version.
if(NORUMITO_QT_WINDOWS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${NORUMITO_QT_WINDOWS})
  list(APPEND CMAKE_PREFIX_PATH ${NORUMITO_QT_WINDOWS})
  set(QT_HOST_PATH /usr CACHE PATH "")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
