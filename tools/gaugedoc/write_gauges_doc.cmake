# Writes the gauge reference OUT: the notes' opening text and the main
# module's gauges (gaugedoc_main), then the panel-flood module's
# (gaugedoc_flood).
foreach(part main flood)
  string(TOUPPER ${part} upper)
  set(extra)
  if(part STREQUAL "main")
    set(extra --opening)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                          ${${upper}} ${NOTES} ${${upper}_SCRIPT} ${ART}/${part} ${extra}
                  OUTPUT_VARIABLE text_${part} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gaugedoc_${part} failed (${status}): ${errors}")
  endif()
endforeach()
file(WRITE ${OUT} "${text_main}\n${text_flood}")
