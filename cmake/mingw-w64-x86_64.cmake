# Cross-building the Windows download on Debian: the mingw-w64 compilers with POSIX threads
# (std::thread needs them), libraries found only in the mingw sysroot and in the private prefix
# that scripts/build-windows.sh builds SDL2, zlib, libpng and GoogleTest into, and wine to run
# what the build runs (the asset compiler, the tests).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(ZORBLAX_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps/prefix"
    CACHE PATH "Where the Windows builds of SDL2, zlib, libpng and GoogleTest are installed")
get_filename_component(ZORBLAX_WINDOWS_PREFIX "${ZORBLAX_WINDOWS_PREFIX}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${ZORBLAX_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_PREFIX_PATH "${ZORBLAX_WINDOWS_PREFIX}")

# The C and C++ runtimes and the thread library go into each program, so the download holds
# no compiler DLLs; SDL2.dll, named by its import library, is the one DLL beside the game.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The programs run under wine with SDL2.dll found in the prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh;${ZORBLAX_WINDOWS_PREFIX}/bin")
