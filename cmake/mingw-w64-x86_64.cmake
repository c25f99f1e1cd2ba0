# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix-threads
# flavour: GoogleTest needs std::mutex) and runs what it built under Wine.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Packages built with this toolchain are found under the folders listed in
# CMAKE_FIND_ROOT_PATH, which a command line may extend.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# VELKARO_NO_EMULATOR: for builds that run nothing they build (Qt's own).
find_program(VELKARO_WINE wine)
if(VELKARO_WINE AND NOT VELKARO_NO_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKARO_WINE})
endif()
