# SPDX-License-Identifier: MIT
# Debian packages, one per install component:
#   libkiv-lang1     kiv_lang_runtime  the shared library (SONAME libkiv_lang.so.1)
#   libkiv-lang-dev  kiv_lang_dev      headers, the .so link, the CMake package
#                                      (with kiv_lang_add_languages) and pkg-config
#   kivlang          kivlang           the tool, kivlang(1), bash completion and
#                                      the CMake target kiv_lang::kivlang
# Dependencies on system libraries come from dpkg-shlibdeps; those between
# the three are exact versions.
include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kiv_lang_runtime kiv_lang_dev)
if(TARGET kivlang)
  list(APPEND CPACK_COMPONENTS_ALL kivlang)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(kiv_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_DEBIAN_KIV_LANG_RUNTIME_PACKAGE_NAME libkiv-lang${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_KIV_LANG_RUNTIME_DESCRIPTION
  "${PROJECT_DESCRIPTION} (shared library)
 kiv_lang reads the .kivLang language files of an application: it lists the
 languages a directory holds, picks the one that best fits a language tag
 and answers the strings of the selected language. This package holds the
 shared library.")
# A shlibs file for the library: hosts packaged against it depend on this
# version or a later one of the same SONAME.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_KIV_LANG_DEV_PACKAGE_NAME libkiv-lang-dev)
set(CPACK_DEBIAN_KIV_LANG_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_KIV_LANG_DEV_PACKAGE_DEPENDS
  "libkiv-lang${PROJECT_VERSION_MAJOR} (= ${kiv_deb_version})")
set(CPACK_DEBIAN_KIV_LANG_DEV_PACKAGE_SUGGESTS "kivlang (= ${kiv_deb_version})")
set(CPACK_DEBIAN_KIV_LANG_DEV_DESCRIPTION
  "${PROJECT_DESCRIPTION} (development files)
 The C header kiv_lang.h, the header-only C++17 wrapper kiv_lang.hpp, the
 development link, the CMake package (find_package(kiv_lang): the target
 kiv_lang::kiv_lang and the function kiv_lang_add_languages, which builds
 language files with kivlang) and the pkg-config file.")

set(CPACK_DEBIAN_KIVLANG_PACKAGE_NAME kivlang)
set(CPACK_DEBIAN_KIVLANG_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_KIVLANG_PACKAGE_DEPENDS
  "libkiv-lang${PROJECT_VERSION_MAJOR} (= ${kiv_deb_version})")
set(CPACK_DEBIAN_KIVLANG_DESCRIPTION
  "${PROJECT_DESCRIPTION} (command-line tool)
 kivlang builds kiv_lang language files from gettext PO catalogs and JSON
 sources, prints them back, lists the languages of a directory and answers
 lookups as an application's manager would.")

# dpkg-shlibdeps finds the library the tool links in the library's own
# staging directory, where cpack puts it before it makes the packages.
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/${CMAKE_SYSTEM_NAME}/DEB/${CPACK_PACKAGE_FILE_NAME}/kiv_lang_runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

# The copyright file of each package: the licence.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_KIV_LANG_RUNTIME_PACKAGE_NAME}
  RENAME copyright COMPONENT kiv_lang_runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libkiv-lang-dev
  RENAME copyright COMPONENT kiv_lang_dev)
if(TARGET kivlang)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kivlang
    RENAME copyright COMPONENT kivlang)
endif()
