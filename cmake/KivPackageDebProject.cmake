# SPDX-License-Identifier: MIT
# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE):
# dpkg-shlibdeps looks for libkiv_lang.so.1, which the tool links, in the
# staging directory of the library's package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  "${CPACK_TEMPORARY_DIRECTORY}/kiv_lang_runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_KIV_DEB_LIBDIR}")
