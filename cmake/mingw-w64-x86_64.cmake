# SPDX-License-Identifier: GPL-2.0-or-later
# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers. The
# -posix ones, because their C++ library has std::thread and std::mutex
# (the -win32 ones have neither). Libraries are looked for in mingw-w64's
# own tree and in ZIRK_WINDOWS_SYSROOT, where scripts/windows puts SDL2,
# libpng and GoogleTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZIRK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZIRK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZIRK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZIRK_MINGW_TRIPLET}-windres)

# try_compile projects read this file again without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZIRK_WINDOWS_SYSROOT)
if(NOT ZIRK_WINDOWS_SYSROOT AND DEFINED ENV{ZIRK_WINDOWS_SYSROOT})
  set(ZIRK_WINDOWS_SYSROOT $ENV{ZIRK_WINDOWS_SYSROOT})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ZIRK_MINGW_TRIPLET} ${ZIRK_WINDOWS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run-times linked in: the program needs no DLL of the
# compiler's beside it, only the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
