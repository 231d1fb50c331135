# SPDX-License-Identifier: MIT
# Packages of the build (`cmake --build <dir> --target package`): the part
# every generator shares; each platform's file adds its generator and
# packages: KivPackageDeb.cmake the Debian packages.
set(CPACK_PACKAGE_NAME kiv_lang)
set(CPACK_PACKAGE_VENDOR "the kiv_lang authors")
set(CPACK_PACKAGE_CONTACT "the kiv_lang authors <kiv_lang@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(NOT WIN32)
  include(KivPackageDeb)
endif()
include(CPack)
