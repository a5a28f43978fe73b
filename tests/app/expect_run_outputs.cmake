# `tovrix run` puts each output where it is asked for: the table of heard
# sounds on standard output unless the event log goes there, the event log
# and the track into the files named, the rest of the report into --out;
# and it warns once, after the run, of the inputs no gauge read, unless
# --quiet. Each case runs tovrix in an empty folder and checks both streams
# and which files it wrote.
set(work ${OUT})

# run_case(NAME why ARGS words... [STDOUT regex] [STDERR regex, "" for none]
#          [WRITES files...] [NOT_WRITTEN files...]), paths under the work folder.
function(run_case)
  cmake_parse_arguments(PARSE_ARGV 0 c "" "NAME;STDOUT;STDERR" "ARGS;WRITES;NOT_WRITTEN")
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${TOVRIX} ${c_ARGS} WORKING_DIRECTORY ${work} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${c_NAME}: exit status ${status}: ${err}")
  endif()
  if(DEFINED c_STDOUT AND NOT out MATCHES "${c_STDOUT}")
    message(FATAL_ERROR "${c_NAME}: standard output does not match ${c_STDOUT}:\n${out}")
  endif()
  if(DEFINED c_STDERR)
    if(c_STDERR STREQUAL "" AND NOT err STREQUAL "")
      message(FATAL_ERROR "${c_NAME}: expected nothing on standard error, got: ${err}")
    elseif(NOT err MATCHES "${c_STDERR}")
      message(FATAL_ERROR "${c_NAME}: standard error does not match ${c_STDERR}:\n${err}")
    endif()
  endif()
  foreach(f ${c_WRITES})
    if(NOT EXISTS ${work}/${f})
      message(FATAL_ERROR "${c_NAME}: wrote no ${f}")
    endif()
  endforeach()
  foreach(f ${c_NOT_WRITTEN})
    if(EXISTS ${work}/${f})
      message(FATAL_ERROR "${c_NAME}: wrote ${f}")
    endif()
  endforeach()
  message(STATUS "${c_NAME}: as expected")
endfunction()

set(table "^ +time +event +sound +heard +cause")
set(log "^{\"frame\":0,\"event\":\"mark\"")

run_case(NAME "the table by default, no event log" ARGS run ${SCENARIO} STDOUT "${table}" STDERR ""
         NOT_WRITTEN events.jsonl)
run_case(NAME "the event log where asked: standard output" ARGS run ${SCENARIO} --events - STDOUT "${log}" STDERR "")
run_case(NAME "the event log where asked: a file, the table still on standard output" ARGS run ${SCENARIO}
         --events e.jsonl STDOUT "${table}" WRITES e.jsonl)
run_case(NAME "a trace asks for the event log" ARGS run ${SCENARIO} --trace STDOUT "${log}")
run_case(NAME "a track beside the table" ARGS run ${SCENARIO} --audio a.wav STDOUT "${table}" WRITES a.wav)
run_case(NAME "--out with the event log and the track elsewhere"
         ARGS run ${SCENARIO} --out o --events e.jsonl --audio a.wav
         STDOUT "${table}" STDERR "wrote e.jsonl, a.wav, o/timeline.svg and 2 panel pictures in o/pictures\n$"
         WRITES e.jsonl a.wav o/timeline.svg o/pictures/01-level.png NOT_WRITTEN o/events.jsonl o/cockpit.wav)
run_case(NAME "--out with the event log on standard output: no table" ARGS run ${SCENARIO} --out o --events -
         STDOUT "${log}" WRITES o/cockpit.wav o/timeline.svg NOT_WRITTEN o/events.jsonl)
run_case(NAME "--out with a panel file" ARGS run ${SCENARIO} --out o --panel ${PANEL} --audio a.wav
         STDOUT "${table}" WRITES a.wav o/events.jsonl o/pictures/01-level.png NOT_WRITTEN o/cockpit.wav)
run_case(NAME "inputs no gauge read: one warning after the run, exit status 0" ARGS run ${UNREAD} --events e.jsonl
         STDERR "^tovrix: warning: unread_inputs.json: token 6140 is set but no gauge looked it up; named variable \"XMLBuss\" \\(did you mean \"XMLBus\"\\?\\) is set but no gauge checked it \\(--quiet: no such warning\\)\n$")
run_case(NAME "--quiet: no warning" ARGS run ${UNREAD} --events e.jsonl --quiet STDERR "")
run_case(NAME "a flight profile's inputs no gauge read: the same warning" ARGS run ${UNREAD_PROFILE}
         STDOUT "${table}"
         STDERR "^tovrix: warning: unread_profile.json: token 6140 is set but no gauge looked it up; named variable \"XMLBuss\" \\(did you mean \"XMLBus\"\\?\\) is set but no gauge checked it \\(--quiet: no such warning\\)\n$")

# The table without a track or a folder is the report's, line for line.
file(REMOVE_RECURSE ${work})
execute_process(COMMAND ${TOVRIX} run ${TOUR} OUTPUT_VARIABLE alone ERROR_QUIET)
execute_process(COMMAND ${TOVRIX} run ${TOUR} --out ${work}/o OUTPUT_VARIABLE reported ERROR_QUIET)
string(REGEX MATCHALL "\n" rows "${alone}")
list(LENGTH rows row_count)
if(NOT alone STREQUAL reported OR row_count LESS 3)
  message(FATAL_ERROR "the table alone differs from the report's, or is empty:\n${alone}\n---\n${reported}")
endif()
