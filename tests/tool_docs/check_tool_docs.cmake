# SPDX-License-Identifier: MIT
# cmake -DKIVLANG=<tool> -DMANPAGE=kivlang.1 -DCOMPLETION=<bash file>
#       -P check_tool_docs.cmake
# The manual page and the bash completion keep up with the tool: every
# command that `kivlang --help` lists, and every long option of each
# command's --help, appears in both (in the completion, among that
# command's options).
foreach(var KIVLANG MANPAGE COMPLETION)
  if(NOT ${var})
    message(FATAL_ERROR "check_tool_docs: ${var} is not set")
  endif()
endforeach()

function(run_help out)
  execute_process(COMMAND ${KIVLANG} ${ARGN} --help
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "kivlang ${ARGN} --help failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${MANPAGE} man)
file(READ ${COMPLETION} completion)
# roff writes a minus as \-.
string(REPLACE "\\-" "-" man "${man}")

run_help(top)
string(REGEX MATCH "Subcommands:\n(([ ][ ][^\n]*\n)+)" section "${top}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" commands "\n${CMAKE_MATCH_1}")
if(NOT commands)
  message(FATAL_ERROR "no commands in kivlang --help:\n${top}")
endif()
string(REGEX MATCH "commands=\"([^\"]*)\"" ignored "${completion}")
set(completed " ${CMAKE_MATCH_1} ")

set(missing)
foreach(cmd IN LISTS commands)
  string(STRIP "${cmd}" cmd)
  if(NOT man MATCHES "\\.B kivlang ${cmd}\n")
    list(APPEND missing "kivlang.1: the command ${cmd} (a .B kivlang ${cmd} line)")
  endif()
  if(NOT completed MATCHES " ${cmd} ")
    list(APPEND missing "completion: the command ${cmd}")
  endif()
  string(REGEX MATCH "\n    ${cmd}\\) opts=\"([^\"]*)\"" ignored "${completion}")
  set(cmd_opts " ${CMAKE_MATCH_1} ")
  run_help(help ${cmd})
  string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
  list(REMOVE_DUPLICATES options)
  foreach(opt IN LISTS options)
    if(NOT man MATCHES "${opt}([^a-z-]|$)")
      list(APPEND missing "kivlang.1: ${cmd} ${opt}")
    endif()
    if(NOT cmd_opts MATCHES " ${opt} ")
      list(APPEND missing "completion: ${cmd} ${opt}")
    endif()
  endforeach()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "the tool's documentation lacks:\n  ${missing}")
endif()
