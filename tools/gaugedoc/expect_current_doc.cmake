# Writes the gauge reference into OUT and fails unless it is the committed
# COMMITTED byte for byte.
include(${CMAKE_CURRENT_LIST_DIR}/write_gauges_doc.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${COMMITTED} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${COMMITTED} ${OUT})
  message(FATAL_ERROR "${COMMITTED} is not what tools/gaugedoc writes from the modules (written to ${OUT});"
                      " run `cmake --build BUILD --target gauge_docs` and commit the result")
endif()
