# SPDX-License-Identifier: MIT
# kiv_link_threadless_runtime(TARGET)
#
# Links a MinGW target against the static C++ runtime of the "-win32"
# thread model instead of the "-posix" one the toolchain compiles with.
#
# The "-posix" runtime brings winpthreads along as soon as a program throws
# (libstdc++'s emergency exception pool and libgcc's unwinder lock their
# tables through it), and with it about twenty kernel32 and msvcrt imports
# the code never calls: thread suspension and contexts, affinity masks,
# vectored exception handlers, _beginthreadex and GetTickCount64, which
# Windows before Vista lacks, so such a DLL does not load on Windows XP. The
# "-win32" runtime locks through critical sections and TLS slots, which
# every Windows has.
#
# Only code that starts no threads may use it: the library and the GUI
# example qualify; tools and tests keep the "-posix" runtime for
# std::thread. The compiled objects are the same under both models (their
# headers differ only in the thread layer, which such code does not touch);
# should an object still refer to a pthread function, the link fails, since
# winpthreads is left out.
#
# Nothing happens for other compilers (MSVC, a native build, a MinGW
# compiler that is not a "-posix" one).
function(kiv_link_threadless_runtime target)
  if(NOT MINGW)
    return()
  endif()
  get_filename_component(compiler ${CMAKE_CXX_COMPILER} NAME)
  if(NOT compiler MATCHES "-posix$")
    return()
  endif()
  string(REGEX REPLACE "-posix$" "-win32" win32_compiler ${compiler})
  get_filename_component(compiler_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
  find_program(KIV_WIN32_MODEL_CXX ${win32_compiler} HINTS ${compiler_dir})
  if(NOT KIV_WIN32_MODEL_CXX)
    message(FATAL_ERROR "kiv_link_threadless_runtime: ${win32_compiler} is "
      "missing (Debian: g++-mingw-w64-i686-win32 / g++-mingw-w64-x86-64-win32)")
  endif()
  if(NOT KIV_WIN32_MODEL_LIBDIR)
    execute_process(COMMAND ${KIV_WIN32_MODEL_CXX} -print-libgcc-file-name
      OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    get_filename_component(libdir "${libgcc}" DIRECTORY)
    if(NOT status EQUAL 0 OR NOT EXISTS "${libdir}/libstdc++.a")
      message(FATAL_ERROR "kiv_link_threadless_runtime: ${win32_compiler} "
        "names no runtime directory ('${libgcc}')")
    endif()
    set(KIV_WIN32_MODEL_LIBDIR ${libdir} CACHE INTERNAL
      "The static runtime of the -win32 thread model")
  endif()
  # The directory comes before the driver's own, so libstdc++, libgcc and
  # libgcc_eh are taken from it; -no-pthread drops the driver's -lpthread.
  target_link_options(${target} PRIVATE -no-pthread
    -L${KIV_WIN32_MODEL_LIBDIR})
endfunction()
