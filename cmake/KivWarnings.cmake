# SPDX-License-Identifier: MIT
# Warning flags shared by every target of the project.
add_library(kiv_warnings INTERFACE)
if(MSVC)
  target_compile_options(kiv_warnings INTERFACE /W4)
else()
  target_compile_options(kiv_warnings INTERFACE -Wall -Wextra)
  if(KIV_WERROR)
    target_compile_options(kiv_warnings INTERFACE -Werror)
  endif()
endif()
