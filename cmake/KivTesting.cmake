# GoogleTest: Debian's installed package for native builds; for cross builds
# the sources Debian ships under /usr/src/googletest, built with the project.
if(CMAKE_CROSSCOMPILING)
  set(KIV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KIV_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(KIV_GTEST_LIBS GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(GTest REQUIRED)
  set(KIV_GTEST_LIBS GTest::gtest GTest::gtest_main GTest::gmock)
endif()

# kiv_add_test(NAME SOURCES src... LIBS lib...): one test executable, run by
# CTest (through the cross-compiling emulator, Wine, for Windows builds).
function(kiv_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${KIV_GTEST_LIBS} kiv_warnings)
  add_test(NAME ${name} COMMAND ${name})
endfunction()
