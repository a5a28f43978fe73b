# `tovrix run` and `tovrix render` warn of each gauge placed without a gauge
# it needs (the needs the build carries into share/tovrix/gauges.json from the
# gauges' notes), in the order the gauges were placed, each need once. A copy
# of the program without the reference beside it says so once and flies on;
# a malformed reference is refused in one line.
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_refusal.cmake)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(prefix "tovrix: warning: placed_without_needs.json: ")
set(expected
    "${prefix}TOVRIXRADALT is placed without TOVRIXGPWS, the warning computer it reads the radio altitude through: it shows no radio altitude\n"
    "${prefix}TOVRIXRADALT is placed without TOVRIXComLnk, the sound link that keeps its power (XMLAltclk): it shows its failure flag\n"
    "${prefix}TOVRIXALTALRT is placed without TOVRIXGPWS, the warning computer it reads the altitude through: its ALT lamp stays dark\n")
string(CONCAT expected ${expected})

# expect_stderr(NAME text COMMAND args...): exit status 0 and exactly that on
# standard error.
function(expect_stderr name text)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${OUT} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL text)
    message(FATAL_ERROR "${name}: exit status ${status}, standard error:\n${err}\nexpected:\n${text}")
  endif()
  message(STATUS "${name}: as expected")
endfunction()

expect_stderr("run" "${expected}" ${TOVRIX} run ${SCENARIO} --events ${OUT}/events.jsonl)
expect_stderr("render" "${expected}" ${TOVRIX} render ${SCENARIO} --gauge TOVRIXVSI --frame 1 --out ${OUT}/vsi.png)

# The program alone, its modules named.
file(MAKE_DIRECTORY ${OUT}/alone/bin)
file(COPY ${TOVRIX} DESTINATION ${OUT}/alone/bin)
get_filename_component(program ${TOVRIX} NAME)
set(alone ${OUT}/alone/bin/${program} --modules ${MODULES})
set(reference ${OUT}/alone/share/tovrix/gauges.json)
expect_stderr("no reference"
              "tovrix: warning: ${reference}: no gauge reference there, so gauges placed without the gauges they read through are not warned of\n"
              ${alone} run ${SCENARIO} --events ${OUT}/events.jsonl)
file(WRITE ${reference} [=[[{"module": "TOVRIX", "gauges": [{"name": "TOVRIXRADALT", "needs": [{"gauge": "TOVRIXGPWS"}]}]}]]=])
expect_refusal(EXPECT "tovrix: ${reference}: gauge \"TOVRIXRADALT\": needs[0]: a need is an object" COMMAND ${alone} run ${SCENARIO} --events ${OUT}/events.jsonl)
