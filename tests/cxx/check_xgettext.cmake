# SPDX-License-Identifier: MIT
# cmake -DXGETTEXT=... -DSOURCE=file.cc -DC_SOURCE=file.c -DOUT=file.pot
#   -P check_xgettext.cmake
# Runs xgettext with the keywords docs/using.md names over SOURCE (the C++
# calls: --keyword=tr --keyword=ptr:1c,2 --keyword=plural:1,2,3t) and
# C_SOURCE (the C calls), and checks that the catalog holds the lookups of
# kiv_lang_hpp_test.cc with their contexts and plural texts, and those of
# xgettext_c_calls.c.
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=tr
    --keyword=ptr:1c,2 --keyword=plural:1,2,3t --omit-header --no-location
    -o ${OUT} ${SOURCE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed (${status})")
endif()
execute_process(
  COMMAND ${XGETTEXT} --language=C --from-code=UTF-8
    --keyword=kivLangMan_getLocalString:2
    --keyword=kivLangMan_getLocalStringUtf8:2
    --keyword=kivLangMan_getPluralString:2,5
    --keyword=kivLangMan_getPluralStringUtf8:2,5
    --omit-header --no-location -o ${OUT}.c.pot ${C_SOURCE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed on the C source (${status})")
endif()
file(READ ${OUT} pot)
file(READ ${OUT}.c.pot c_pot)
foreach(entry IN ITEMS "msgid \"Open\""
                       "msgid \"%d folder\"\nmsgid_plural \"%d folders\"")
  string(FIND "${c_pot}" "${entry}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "xgettext did not extract\n${entry}\nfrom ${C_SOURCE}:\n${c_pot}")
  endif()
endforeach()
set(expected
  "msgid \"File\""
  "msgid \"Missing\""
  "msgctxt \"menu\"\nmsgid \"Close\""
  "msgctxt \"button\"\nmsgid \"Close\""
  "msgctxt \"toolbar\"\nmsgid \"Close\""
  "msgid \"%d notes\"\nmsgid_plural \"%d more notes\"")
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
