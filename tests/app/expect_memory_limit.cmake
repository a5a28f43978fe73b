# Runs tovrix under an address-space limit (ulimit -v, in KiB), as a user
# on a machine short of memory would. Not under AddressSanitizer, whose
# shadow memory alone is far beyond any such limit.
#  - the main job under 1 GiB: it must fly the default flight with fewer
#    picture workers and write the same files as without the limit;
#  - a scenario far larger than the limit leaves room for: one line saying
#    memory ran out, exit 1.
function(limited kib)
  execute_process(COMMAND sh -c "ulimit -v ${kib} && exec \"$0\" \"$@\"" ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status ${status} PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

limited(1048576 ${TOVRIX} run --out ${OUT}/limited)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the main job under 1 GiB: exit status ${status}: ${err}")
endif()
execute_process(COMMAND ${TOVRIX} run --out ${OUT}/free RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the main job: exit status ${status}: ${err}")
endif()
file(GLOB_RECURSE written RELATIVE ${OUT}/free ${OUT}/free/*)
list(LENGTH written count)
if(count LESS 5)
  message(FATAL_ERROR "the main job wrote only ${written}")
endif()
foreach(file ${written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/free/${file} ${OUT}/limited/${file} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${file} differs under the limit")
  endif()
endforeach()

# 50 MB of scenario under 120 MB of address space: tovrix itself takes
# under 60 MB, reading the file and parsing it twice that.
string(REPEAT "a" 50000000 pad)
file(WRITE ${OUT}/huge.json "{\"gauges\": [], \"steps\": [{\"frames\": 1}], \"pad\": \"${pad}\"}")
limited(120000 ${TOVRIX} run ${OUT}/huge.json)
if(NOT status EQUAL 1 OR NOT err STREQUAL "tovrix: out of memory while flying the scenario\n")
  message(FATAL_ERROR "out of memory: exit status ${status}, expected 1 and one line: ${err}")
endif()
