# SPDX-License-Identifier: MIT
# What the kivlang tool links, for the mingw cross builds.
#
# libgettextpo: Debian has no mingw build of it, so
# scripts/build-gettextpo-mingw.sh cross-builds it statically from Debian's
# gettext source into KIV_GETTEXTPO_ROOT (default <build>/gettextpo), once
# per build tree; configuring runs the script when that cache is missing.
#
# libexpat: likewise, scripts/build-expat-mingw.sh cross-builds it
# statically from Debian's expat source into KIV_EXPAT_ROOT (default
# <build>/expat).
#
# CLI11, nlohmann-json and utfcpp are header-only, and their headers are the
# same for every target, but they live in the host's /usr/include, which a
# Windows build must not put on its include path (glibc's headers would
# shadow the mingw ones). So their directories are linked into
# <build>/host-headers, and the targets the tool links name only that.
#
# Sets KIV_GETTEXTPO_INCLUDE_DIR, KIV_GETTEXTPO_LIBRARY and
# KIV_UTFCPP_INCLUDE_DIR, and defines CLI11::CLI11,
# nlohmann_json::nlohmann_json and EXPAT::EXPAT.
set(KIV_GETTEXTPO_ROOT ${CMAKE_BINARY_DIR}/gettextpo CACHE PATH
  "Where the cross-built libgettextpo is cached (scripts/build-gettextpo-mingw.sh)")
set(KIV_GETTEXTPO_JOBS 6 CACHE STRING
  "Parallel jobs for cross-building libgettextpo at configure time")

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(kiv_triplet x86_64-w64-mingw32)
else()
  set(kiv_triplet i686-w64-mingw32)
endif()
set(kiv_gettextpo_prefix ${KIV_GETTEXTPO_ROOT}/install)
if(NOT EXISTS ${kiv_gettextpo_prefix}/.kiv-gettextpo-${kiv_triplet})
  message(STATUS "kivlang: cross-building libgettextpo into ${KIV_GETTEXTPO_ROOT}")
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-gettextpo-mingw.sh
      ${kiv_triplet} ${KIV_GETTEXTPO_ROOT} ${KIV_GETTEXTPO_JOBS}
    RESULT_VARIABLE kiv_status)
  if(NOT kiv_status EQUAL 0)
    message(FATAL_ERROR "kivlang: libgettextpo could not be built for "
      "${kiv_triplet} (see ${KIV_GETTEXTPO_ROOT}/build.log); configure with "
      "-DKIV_BUILD_TOOLS=OFF to build the library alone")
  endif()
endif()
find_path(KIV_GETTEXTPO_INCLUDE_DIR gettext-po.h
  PATHS ${kiv_gettextpo_prefix}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
find_library(KIV_GETTEXTPO_LIBRARY NAMES libgettextpo.a
  PATHS ${kiv_gettextpo_prefix}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)

set(KIV_EXPAT_ROOT ${CMAKE_BINARY_DIR}/expat CACHE PATH
  "Where the cross-built libexpat is cached (scripts/build-expat-mingw.sh)")
set(kiv_expat_prefix ${KIV_EXPAT_ROOT}/install)
if(NOT EXISTS ${kiv_expat_prefix}/.kiv-expat-${kiv_triplet})
  message(STATUS "kivlang: cross-building libexpat into ${KIV_EXPAT_ROOT}")
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-expat-mingw.sh
      ${kiv_triplet} ${KIV_EXPAT_ROOT} ${KIV_GETTEXTPO_JOBS}
    RESULT_VARIABLE kiv_status)
  if(NOT kiv_status EQUAL 0)
    message(FATAL_ERROR "kivlang: libexpat could not be built for "
      "${kiv_triplet} (see ${KIV_EXPAT_ROOT}/build.log); configure with "
      "-DKIV_BUILD_TOOLS=OFF to build the library alone")
  endif()
endif()
find_path(KIV_EXPAT_INCLUDE_DIR expat.h
  PATHS ${kiv_expat_prefix}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
find_library(KIV_EXPAT_LIBRARY NAMES libexpat.a
  PATHS ${kiv_expat_prefix}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
# A static libexpat: its header must not declare the functions dllimport.
add_library(EXPAT::EXPAT STATIC IMPORTED)
set_target_properties(EXPAT::EXPAT PROPERTIES
  IMPORTED_LOCATION ${KIV_EXPAT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${KIV_EXPAT_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS XML_STATIC)

# The header-only libraries, from the host.
set(kiv_host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(kiv_dir CLI nlohmann utf8cpp)
  find_path(KIV_HOST_${kiv_dir}_DIR ${kiv_dir}
    PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)
  if(NOT EXISTS ${kiv_host_headers}/${kiv_dir})
    file(MAKE_DIRECTORY ${kiv_host_headers})
    file(CREATE_LINK ${KIV_HOST_${kiv_dir}_DIR}/${kiv_dir}
      ${kiv_host_headers}/${kiv_dir} SYMBOLIC)
  endif()
endforeach()
set(KIV_UTFCPP_INCLUDE_DIR ${kiv_host_headers}/utf8cpp CACHE PATH
  "utfcpp's headers (utf8.h)")

add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${kiv_host_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${kiv_host_headers})
unset(kiv_triplet)
unset(kiv_gettextpo_prefix)
unset(kiv_expat_prefix)
unset(kiv_host_headers)
