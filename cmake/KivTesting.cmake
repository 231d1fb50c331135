# SPDX-License-Identifier: MIT
# GoogleTest: Debian's installed package for native builds; for cross builds
# the sources Debian ships under /usr/src/googletest (package googletest),
# built with the project by the cross compiler.
if(CMAKE_CROSSCOMPILING)
  set(KIV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  if(NOT EXISTS ${KIV_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${KIV_GTEST_SOURCE_DIR}"
      " (Debian package googletest)")
  endif()
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KIV_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
    EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
set(KIV_GTEST_LIBS GTest::gtest GTest::gtest_main GTest::gmock)

# Seconds a test may run before CTest stops it as hung; generous, since the
# sanitizer and Wine builds are several times slower than a native one.
set(KIV_TEST_TIMEOUT 600 CACHE STRING "Default timeout of one test executable")

# Native test runs fill the heap memory that malloc hands out, and the memory
# it takes back, with a non-zero byte (glibc's MALLOC_PERTURB_; ASan fills
# it on its own), so that code reading bytes nobody wrote, or bytes already
# freed, fails its test instead of passing on the zeros of a fresh page.
# Cross builds run under Wine, whose C runtime knows no such switch. The
# test presets and the static stage of scripts/test-all.sh set it for the
# whole run too, so that a test added without kiv_test_environment is
# covered there; kiv_test_heap_fill fails when it is missing.
if(CMAKE_CROSSCOMPILING)
  set(KIV_TEST_ENVIRONMENT "")
else()
  set(KIV_TEST_ENVIRONMENT "MALLOC_PERTURB_=165")
endif()

# kiv_test_environment(test...): gives the tests the environment above;
# kiv_add_test does it for its own, a test added with add_test calls it.
function(kiv_test_environment)
  if(KIV_TEST_ENVIRONMENT)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT ${KIV_TEST_ENVIRONMENT})
  endif()
endfunction()

# kiv_add_test(NAME SOURCES src... LIBS lib... [ARGS arg...] [TIMEOUT s])
#
# One GoogleTest executable, linked with gtest_main and gmock, registered as
# one CTest test. Cross builds for Windows run it through the
# cross-compiling emulator (Wine, see KivWine.cmake). The test runs in its
# build directory; it must make its temporary files in a directory of its
# own (kiv::test::TempDir, tests/support/temp_dir.h). Only here does a test
# get GoogleTest's main: the test-support library links none of it.
function(kiv_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ARGS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kiv_add_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${KIV_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${KIV_GTEST_LIBS} kiv_warnings)
  add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  kiv_test_environment(${name})
endfunction()
