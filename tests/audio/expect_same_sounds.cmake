# Generates every sound again into a folder of its own and compares it, byte
# for byte, with the build's.
file(REMOVE_RECURSE ${AGAIN})
execute_process(COMMAND ${SOUNDGEN} --names OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" names "${names}")
execute_process(COMMAND ${SOUNDGEN} ${AGAIN} ${names} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "soundgen failed (${status}): ${err}")
endif()
foreach(name ${names})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${AGAIN}/sound/TOVRIX/${name}.wav ${BUILT}/sound/TOVRIX/${name}.wav
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name}.wav differs when generated again")
  endif()
endforeach()
file(REMOVE_RECURSE ${AGAIN})
