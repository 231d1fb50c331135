# SPDX-License-Identifier: MIT
# kiv_lang_add_languages(TARGET <target> SOURCES <src.po|src.json>...
#                        [BASE <src>...] APP <id> PREFIX <prefix>
#                        DESTINATION <dir> [OPTIONS <arg>...]
#                        [OUTPUT_VARIABLE <var>])
#
# Builds one language file per source at build time with the kivlang tool
# (the target kiv_lang::kivlang: in the tree, or from the installed package
# with its kivlang component; see below when cross-compiling):
# DESTINATION/PREFIX<name>.kivLang, where
# <name> is the source's file name less its extension (de-ch.po gives
# PREFIX"de-ch".kivLang), so that kivLangMan_create(DESTINATION, PREFIX,
# APP) lists them. Each file is
#
#   kivlang build <src> -o <file> --app <id> <OPTIONS...> [--base <BASE...>]
#
# and is rebuilt when its source, a BASE source or the tool changes. The
# language tag, native names and comment come from the source (the PO
# header's Language:, the JSON's keys) unless OPTIONS sets them (--tag,
# --native, --native-sub, --comment).
#
# TARGET is an existing target (the application, or a custom target); it
# comes to depend on the files, so building it builds them. The function
# may be called several times for one target (for instance once per BASE).
# Relative SOURCES and BASE are taken from the current source directory, a
# relative DESTINATION from the current binary directory. The files made are
# appended to the target's property KIV_LANG_FILES and, with
# OUTPUT_VARIABLE, set in that variable (for install(FILES ...)).
#
# Cross-compiling (CMAKE_CROSSCOMPILING), the package's kivlang is built for
# the target and cannot run on the build machine; the files are then made
# by a kivlang of the build machine instead (the format is the same on
# every platform): the cache variable KIV_LANG_HOST_KIVLANG names it, else
# the first `kivlang` on the PATH is taken (and stored there). A kivlang
# built in the same tree with a CMAKE_CROSSCOMPILING_EMULATOR runs through
# that emulator unless KIV_LANG_HOST_KIVLANG is set.
function(kiv_lang_add_languages)
  cmake_parse_arguments(PARSE_ARGV 0 ARG ""
    "TARGET;APP;PREFIX;DESTINATION;OUTPUT_VARIABLE" "SOURCES;BASE;OPTIONS")
  set(fn kiv_lang_add_languages)
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${fn}: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required TARGET SOURCES APP PREFIX DESTINATION)
    if(NOT DEFINED ARG_${required} OR "${ARG_${required}}" STREQUAL "")
      message(FATAL_ERROR "${fn}: ${required} is required")
    endif()
  endforeach()
  if(NOT TARGET ${ARG_TARGET})
    message(FATAL_ERROR "${fn}: TARGET ${ARG_TARGET} is not a target")
  endif()
  get_target_property(aliased ${ARG_TARGET} ALIASED_TARGET)
  if(aliased)
    set(ARG_TARGET ${aliased})
  endif()
  _kiv_lang_tool(tool)

  set(base)
  foreach(src IN LISTS ARG_BASE)
    _kiv_lang_source_path(src "${src}" "BASE source")
    list(APPEND base ${src})
  endforeach()
  set(base_args)
  if(base)
    set(base_args --base ${base})
  endif()

  set(dest ${ARG_DESTINATION})
  cmake_path(ABSOLUTE_PATH dest BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    NORMALIZE)
  set(files)
  foreach(src IN LISTS ARG_SOURCES)
    _kiv_lang_source_path(src "${src}" "source")
    cmake_path(GET src EXTENSION LAST_ONLY ext)
    string(TOLOWER "${ext}" ext)
    if(NOT ext MATCHES "^\\.(po|pot|json)$")
      message(FATAL_ERROR "${fn}: ${src}: a source is a .po, .pot or .json file")
    endif()
    cmake_path(GET src STEM LAST_ONLY name)
    set(file ${dest}/${ARG_PREFIX}${name}.kivLang)
    if(file IN_LIST files)
      message(FATAL_ERROR "${fn}: two sources named ${name} make the same ${file}")
    endif()
    add_custom_command(
      OUTPUT ${file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dest}
      COMMAND ${tool} build ${src} -o ${file} --app ${ARG_APP}
        ${ARG_OPTIONS} ${base_args}
      DEPENDS ${tool} ${src} ${base}
      COMMENT "kivlang build ${ARG_PREFIX}${name}.kivLang"
      VERBATIM)
    list(APPEND files ${file})
  endforeach()

  # One custom target per call, which TARGET depends on.
  get_property(sets TARGET ${ARG_TARGET} PROPERTY KIV_LANG_LANGUAGE_SETS)
  if(NOT sets)
    set(sets 0)
  endif()
  math(EXPR sets "${sets} + 1")
  set_property(TARGET ${ARG_TARGET} PROPERTY KIV_LANG_LANGUAGE_SETS ${sets})
  set(set_target ${ARG_TARGET}_kiv_languages_${sets})
  add_custom_target(${set_target} DEPENDS ${files})
  add_dependencies(${ARG_TARGET} ${set_target})
  set_property(TARGET ${ARG_TARGET} APPEND PROPERTY KIV_LANG_FILES ${files})
  if(ARG_OUTPUT_VARIABLE)
    set(${ARG_OUTPUT_VARIABLE} ${files} PARENT_SCOPE)
  endif()
endfunction()

# Sets ${out} to the command that runs kivlang on the build machine.
function(_kiv_lang_tool out)
  set(fn kiv_lang_add_languages)
  if(CMAKE_CROSSCOMPILING)
    set(KIV_LANG_HOST_KIVLANG "" CACHE FILEPATH
      "A kivlang that runs on the build machine, for kiv_lang_add_languages")
    set(in_tree FALSE)
    if(TARGET kiv_lang::kivlang)
      get_target_property(aliased kiv_lang::kivlang ALIASED_TARGET)
      get_target_property(imported kiv_lang::kivlang IMPORTED)
      if(aliased AND NOT imported AND CMAKE_CROSSCOMPILING_EMULATOR)
        set(in_tree ${aliased})
      endif()
    endif()
    if(NOT KIV_LANG_HOST_KIVLANG AND in_tree)
      set(${out} ${in_tree} PARENT_SCOPE)
      return()
    endif()
    if(NOT KIV_LANG_HOST_KIVLANG)
      # A toolchain file commonly confines programs to the target's root;
      # the build machine's PATH is what is wanted here.
      find_program(_kiv_host_kivlang NAMES kivlang NO_CACHE
        NO_CMAKE_FIND_ROOT_PATH NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
      if(_kiv_host_kivlang)
        set(KIV_LANG_HOST_KIVLANG ${_kiv_host_kivlang} CACHE FILEPATH
          "A kivlang that runs on the build machine, for kiv_lang_add_languages"
          FORCE)
      endif()
    endif()
    if(NOT KIV_LANG_HOST_KIVLANG)
      message(FATAL_ERROR "${fn}: cross-compiling, the package's kivlang "
        "cannot run on this machine: install kivlang here (the kivlang "
        "package, or a native build of kiv_lang) and put it on the PATH, or "
        "name it with -DKIV_LANG_HOST_KIVLANG=/path/to/kivlang")
    endif()
    if(NOT EXISTS "${KIV_LANG_HOST_KIVLANG}")
      message(FATAL_ERROR "${fn}: KIV_LANG_HOST_KIVLANG "
        "${KIV_LANG_HOST_KIVLANG} does not exist")
    endif()
    set(${out} ${KIV_LANG_HOST_KIVLANG} PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET kiv_lang::kivlang)
    message(FATAL_ERROR "${fn}: the kivlang tool is needed to build "
      "language files: build kiv_lang with KIV_BUILD_TOOLS=ON, or install "
      "its kivlang package and use find_package(kiv_lang COMPONENTS kivlang)")
  endif()
  # An ALIAS cannot stand in every place a target name can.
  get_target_property(tool kiv_lang::kivlang ALIASED_TARGET)
  if(NOT tool)
    set(tool kiv_lang::kivlang)
  endif()
  set(${out} ${tool} PARENT_SCOPE)
endfunction()

# Sets ${out} to the source `src` as an absolute, normalised path, relative
# to the current source directory; stops the configure, naming the source
# as `what`, when there is no such file.
function(_kiv_lang_source_path out src what)
  cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    NORMALIZE)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "kiv_lang_add_languages: ${what} ${src} does not exist")
  endif()
  set(${out} ${src} PARENT_SCOPE)
endfunction()
