# Writes the gauge reference OUT as JSON: an array of both modules'
# references, the main module's first (gaugedoc --json of each).
set(joined "")
foreach(part main flood)
  string(TOUPPER ${part} upper)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                          ${${upper}} ${NOTES} ${${upper}_SCRIPT} ${ART}/${part} --json
                  OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gaugedoc_${part} --json failed (${status}): ${errors}")
  endif()
  if(NOT joined STREQUAL "")
    string(APPEND joined ",")
  endif()
  string(APPEND joined "${text}")
endforeach()
file(WRITE ${OUT} "[${joined}]\n")
