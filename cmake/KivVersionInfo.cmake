# SPDX-License-Identifier: MIT
# kiv_add_version_resource(TARGET DESCRIPTION text [MANIFEST file])
#
# Gives a Windows executable or DLL a version resource (compiled by the
# resource compiler, windres for mingw): file and product version from the
# project version, the product name, the file description, the
# copyright line of LICENSE and, as the company, the holder that line names
# (what follows "Copyright (c) YEAR"). With MANIFEST, the file also becomes the
# program's manifest (resource 1 of type 24).
set(KIV_VERSION_RC_IN ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)

function(kiv_add_version_resource target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;MANIFEST" "" ${ARGN})
  if(NOT ARG_DESCRIPTION OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kiv_add_version_resource(${target} DESCRIPTION text [MANIFEST file])")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(KIV_RC_FILETYPE 0x1)
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  elseif(type STREQUAL "SHARED_LIBRARY")
    set(KIV_RC_FILETYPE 0x2)
    set(suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
  else()
    message(FATAL_ERROR "kiv_add_version_resource: ${target} is a ${type}")
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  get_target_property(prefix ${target} PREFIX)
  if(NOT prefix)
    set(prefix "")
  endif()

  set(KIV_RC_INTERNAL_NAME ${output_name})
  set(KIV_RC_FILE_NAME ${prefix}${output_name}${suffix})
  set(KIV_RC_DESCRIPTION ${ARG_DESCRIPTION})
  set(tweak 0)
  if(PROJECT_VERSION_TWEAK)
    set(tweak ${PROJECT_VERSION_TWEAK})
  endif()
  set(patch 0)
  if(PROJECT_VERSION_PATCH)
    set(patch ${PROJECT_VERSION_PATCH})
  endif()
  set(KIV_RC_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${patch},${tweak}")
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright
    REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT copyright)
    message(FATAL_ERROR "kiv_add_version_resource: no copyright line in LICENSE")
  endif()
  string(REPLACE "\"" "\"\"" KIV_RC_COPYRIGHT "${copyright}")
  string(REGEX REPLACE "^Copyright +(\\([cC]\\) +)?[0-9, -]* +" ""
    holder "${copyright}")
  if(holder STREQUAL copyright OR holder STREQUAL "")
    message(FATAL_ERROR "kiv_add_version_resource: no holder in '${copyright}'")
  endif()
  string(REPLACE "\"" "\"\"" KIV_RC_COMPANY "${holder}")
  set(KIV_RC_EXTRA "")
  if(ARG_MANIFEST)
    get_filename_component(manifest ${ARG_MANIFEST} ABSOLUTE)
    set(KIV_RC_EXTRA "1 24 \"${manifest}\"")
  endif()

  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${KIV_VERSION_RC_IN} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(ARG_MANIFEST)
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
  endif()
endfunction()
