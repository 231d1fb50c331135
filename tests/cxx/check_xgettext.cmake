# SPDX-License-Identifier: MIT
# cmake -DXGETTEXT=... -DSOURCE=file.cc -DOUT=file.pot -P check_xgettext.cmake
# Runs xgettext --keyword=tr --keyword=ptr:1c,2 over SOURCE and checks that
# the catalog holds the lookups of kiv_lang_hpp_test.cc with their contexts.
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=tr
    --keyword=ptr:1c,2 --omit-header --no-location -o ${OUT} ${SOURCE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed (${status})")
endif()
file(READ ${OUT} pot)
set(expected
  "msgid \"File\""
  "msgid \"Missing\""
  "msgctxt \"menu\"\nmsgid \"Close\""
  "msgctxt \"button\"\nmsgid \"Close\""
  "msgctxt \"toolbar\"\nmsgid \"Close\"")
foreach(entry IN LISTS expected)
  string(FIND "${pot}" "${entry}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "xgettext did not extract\n${entry}\nfrom ${SOURCE}:\n${pot}")
  endif()
endforeach()
# A context is never glued to its id.
if(pot MATCHES "msgid \"(menu|button)")
  message(FATAL_ERROR "xgettext took a context for an id:\n${pot}")
endif()
