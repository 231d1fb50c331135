# SPDX-License-Identifier: MIT
# The project version (project() in the top-level CMakeLists.txt) is the
# one source of the version. include/kiv_lang.h states it for hosts as
# KIV_LANG_VERSION_MAJOR/MINOR/PATCH/STRING; the configure stops when the
# header says otherwise, so that the two cannot drift apart.
set(kiv_header ${PROJECT_SOURCE_DIR}/include/kiv_lang.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
  CMAKE_CONFIGURE_DEPENDS ${kiv_header})
file(STRINGS ${kiv_header} kiv_version_lines
  REGEX "^#define KIV_LANG_VERSION_[A-Z]+ ")
set(kiv_expected
  "MAJOR=${PROJECT_VERSION_MAJOR}" "MINOR=${PROJECT_VERSION_MINOR}"
  "PATCH=${PROJECT_VERSION_PATCH}" "STRING=\"${PROJECT_VERSION}\"")
set(kiv_found)
foreach(line IN LISTS kiv_version_lines)
  if(line MATCHES "^#define KIV_LANG_VERSION_([A-Z]+) +([^ ]+)$")
    list(APPEND kiv_found "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT kiv_found STREQUAL kiv_expected)
  message(FATAL_ERROR "include/kiv_lang.h states the version as "
    "'${kiv_found}', the project as '${kiv_expected}': update the header's "
    "KIV_LANG_VERSION_* to the project version")
endif()
unset(kiv_header)
unset(kiv_version_lines)
unset(kiv_expected)
unset(kiv_found)
