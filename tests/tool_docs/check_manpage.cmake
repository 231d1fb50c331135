# SPDX-License-Identifier: MIT
# cmake -DGROFF=<groff> -DMANPAGE=kivlang.1 -P check_manpage.cmake
# The page renders with the man macros, with every warning on and none
# given, and holds its sections.
# grotty -cbou: plain text, no overstrikes for bold and underline.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -P-cbou ${MANPAGE}
  OUTPUT_VARIABLE page ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${MANPAGE} (${status}):\n${warnings}")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION COMMANDS ENVIRONMENT "EXIT STATUS" EXAMPLES)
  if(NOT page MATCHES "\n${section}\n")
    message(FATAL_ERROR "${MANPAGE} renders without the section ${section}:\n${page}")
  endif()
endforeach()
