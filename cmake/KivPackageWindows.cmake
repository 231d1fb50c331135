# SPDX-License-Identifier: MIT
# The Windows product: what a Windows team unpacks and uses.
#
#  * for MinGW builds, kiv_lang.lib, the import library for MSVC-style
#    linkers (link.exe, lld-link), made by llvm-dlltool from the .def the
#    DLL is linked with (target property KIV_DEF_FILE), so that every
#    export of the .def comes along. On 32-bit Windows it maps the
#    __stdcall names an MSVC host references (_kivLangMan_create@12) to the
#    plain names the DLL exports.
#  * the install rules of the import library, the .def (as lib/kiv_lang.def),
#    the licence, the README, the docs and the example languages.
#  * CPack's ZIP generator: `cmake --build <build> --target package` makes
#    kiv_lang-<version>-win64.zip (or -win32.zip) in the build directory.
#
# Included by the top-level CMakeLists.txt on Windows, after the targets.
include(GNUInstallDirs)

get_target_property(kiv_def kiv_lang KIV_DEF_FILE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(kiv_package_arch win64)
else()
  set(kiv_package_arch win32)
endif()
if(MINGW AND kiv_def)
  find_program(KIV_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  get_target_property(kiv_lang_binary_dir kiv_lang BINARY_DIR)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(kiv_machine i386:x86-64)
    set(kiv_kill_at)
  else()
    set(kiv_machine i386)
    # The .def names carry their argument sizes; the imports drop them.
    set(kiv_kill_at --kill-at)
  endif()
  set(KIV_MSVC_IMPORT_LIB ${kiv_lang_binary_dir}/kiv_lang.lib CACHE INTERNAL
    "The MSVC import library of kiv_lang.dll")
  add_custom_command(
    OUTPUT ${KIV_MSVC_IMPORT_LIB}
    COMMAND ${KIV_LLVM_DLLTOOL} -m ${kiv_machine} ${kiv_kill_at}
      -d ${kiv_def} -D kiv_lang.dll -l ${KIV_MSVC_IMPORT_LIB}
    DEPENDS ${kiv_def}
    COMMENT "llvm-dlltool kiv_lang.lib (MSVC import library)"
    VERBATIM)
  add_custom_target(kiv_lang_msvc_implib ALL DEPENDS ${KIV_MSVC_IMPORT_LIB})
  install(FILES ${KIV_MSVC_IMPORT_LIB}
    DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kiv_lang)
endif()
# (An MSVC build's own import library is kiv_lang.lib already, installed
# with the DLL.)

# (A static build has neither a .def nor import libraries.)
if(kiv_def)
  install(FILES ${kiv_def} DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RENAME kiv_lang.def COMPONENT kiv_lang)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION . COMPONENT kiv_lang)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/
  DESTINATION doc COMPONENT kiv_lang FILES_MATCHING PATTERN "*.md")
if(TARGET kiv_examples)
  install(DIRECTORY ${KIV_EXAMPLES_LANG_DIR}/
    DESTINATION examples/lang COMPONENT kivlang)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/manuals
    ${PROJECT_SOURCE_DIR}/examples/strings
    DESTINATION examples COMPONENT kivlang)
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${kiv_package_arch})
set(CPACK_GENERATOR ZIP)
# The archive's root holds bin/, lib/, include/, ... (Windows' "Extract
# all" makes the folder named after the archive).
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Release binaries without their symbol tables.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackSourceConfig.cmake)
include(CPack)

unset(kiv_def)
unset(kiv_lang_binary_dir)
unset(kiv_machine)
unset(kiv_kill_at)
unset(kiv_package_arch)
