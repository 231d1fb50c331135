# SPDX-License-Identifier: MIT
# Windows cross builds run their executables under Wine: CTest starts every
# test through CMAKE_CROSSCOMPILING_EMULATOR, the wine-run.sh wrapper, with
# a Wine prefix of the build's own (<build>/wineprefix).
#
# Sets KIV_WINE_ARCH (win32 or win64), KIV_WINE_PREFIX and KIV_WINE_RUN (the
# emulator command as a list) for tests that start a Windows program in a
# command of their own.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KIV_WINE_ARCH win64)
else()
  set(KIV_WINE_ARCH win32)
endif()
set(KIV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(KIV_WINE_RUN /bin/sh ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh
    ${KIV_WINE_ARCH} ${KIV_WINE_PREFIX})

# Cached, so that scripts reading CMakeCache.txt run programs the same way;
# a user's own emulator (-DCMAKE_CROSSCOMPILING_EMULATOR=...) wins.
set(CMAKE_CROSSCOMPILING_EMULATOR "${KIV_WINE_RUN}" CACHE STRING
  "Runs the Windows executables of this build (under Wine)")
