# SPDX-License-Identifier: MIT
# Runs a table generator into the build tree and compares its output with
# the committed source, so that the two cannot drift apart (the ISO tables
# here, the tool's native names in tests/tools).
# Variables: PYTHON, GENERATOR, COMMITTED, OUTPUT.
execute_process(
  COMMAND ${PYTHON} ${GENERATOR} ${OUTPUT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "generator failed: ${result}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${OUTPUT}
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} differs from the generator's output "
                      "${OUTPUT}; run ${GENERATOR} again")
endif()
