# Flies SCENARIO with MODULE loaded beside ours and compares the traced
# event log with EXPECTED, byte for byte, and what it says on standard error
# with WARNING (nothing, unless given).
execute_process(COMMAND ${TOVRIX} run ${SCENARIO} --module ${MODULE} --trace --events ${OUT}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tovrix exited with ${status}: ${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${OUT} differs from ${EXPECTED}")
endif()
string(REPLACE "\\n" "\n" WARNING "${WARNING}")
if(NOT errors STREQUAL WARNING)
  message(FATAL_ERROR "tovrix said \"${errors}\", expected \"${WARNING}\"")
endif()
