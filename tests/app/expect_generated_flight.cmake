# flightgen on the profile must give the bundled scenario, byte for byte.
execute_process(COMMAND ${FLIGHTGEN} ${PROFILE} -o ${OUT} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "flightgen failed (${status}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SCENARIO} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${SCENARIO} is not what ${PROFILE} gives; regenerate it with\n  flightgen ${PROFILE} -o ${SCENARIO}")
endif()
