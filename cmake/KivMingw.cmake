# SPDX-License-Identifier: MIT
# Shared part of the mingw-w64 toolchain files; KIV_MINGW_TRIPLET names the
# target (i686-w64-mingw32 or x86_64-w64-mingw32).
#
# The "-posix" compilers are used because they give std::thread and friends
# (tests and tools may need them). The DLL and the GUI example link the
# "-win32" model's runtime instead (KivThreadlessRuntime.cmake), which
# keeps winpthreads and its imports out of them. Their runtime (libgcc, libstdc++,
# winpthreads) is linked statically so that the executables and the DLL run
# under Wine, or on any Windows, without extra DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
if(KIV_MINGW_TRIPLET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
endif()

set(CMAKE_C_COMPILER ${KIV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KIV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KIV_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KIV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(kiv_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${kiv_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${kiv_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${kiv_static_runtime}")
unset(kiv_static_runtime)
