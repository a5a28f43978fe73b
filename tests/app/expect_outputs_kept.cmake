# A refused or failed run leaves the outputs of the run before exactly as
# they were, and leaves no temporary file behind; a second main job into a
# folder another one is writing into is refused. Each case below runs tovrix
# against the outputs of a good run and compares every file byte for byte.
file(REMOVE_RECURSE ${OUT})
set(events ${OUT}/single/events.jsonl)
set(track ${OUT}/single/track.wav)
file(MAKE_DIRECTORY ${OUT}/single)

function(tovrix_run expected_status expected_text)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "${ARGN}: exit status ${status}, expected ${expected_status}: ${err}")
  endif()
  if(expected_text)
    string(FIND "${err}" "${expected_text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${ARGN}: expected \"${expected_text}\" on stderr, got: ${err}")
    endif()
  endif()
endfunction()

# Every file under OUT with its hash, hidden ones included.
function(outputs result)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${OUT} ${OUT}/*)
  list(SORT files)
  set(listing "")
  foreach(f ${files})
    file(SHA256 ${OUT}/${f} hash)
    string(APPEND listing "${f} ${hash}\n")
  endforeach()
  set(${result} "${listing}" PARENT_SCOPE)
endfunction()

tovrix_run(0 "" ${TOVRIX} run ${SCENARIO} --out ${OUT})
tovrix_run(0 "" ${TOVRIX} run ${SCENARIO} --events ${events} --audio ${track})
outputs(before)
if(NOT before MATCHES "pictures/01-level.png" OR NOT before MATCHES "single/track.wav")
  message(FATAL_ERROR "the good runs wrote: ${before}")
endif()

# reason | exit status | part of the message | the run, its words between commas.
# The lock case: flock(1) holds the folder's lock while a second tovrix,
# its child, tries to write there.
set(cases
  "a scenario with a key twice|2|given twice|${TOVRIX},run,${BAD_SCENARIO},--out,${OUT}"
  "a sound root that does not exist|2|no such folder|${TOVRIX},run,${SCENARIO},--out,${OUT},--sounds,${OUT}/none"
  "a panel file that is a folder|2|is a folder, not a file|${TOVRIX},run,${SCENARIO},--out,${OUT},--panel,${OUT}"
  "art that fails at the first picture|2|not a Windows bitmap|${CMAKE_COMMAND},-E,env,TOVRIX_ART_DIR=${BAD_ART},${TOVRIX},run,${SCENARIO},--out,${OUT}"
  "a gauge the modules lack, found once the outputs are begun|2|unknown gauge|${TOVRIX},run,${UNKNOWN_GAUGE},--out,${OUT}"
  "a track without its sound root|2|no such folder|${TOVRIX},run,${SCENARIO},--events,${events},--audio,${track},--sounds,${OUT}/none"
  "an event log whose run fails|2|unknown gauge|${TOVRIX},run,${UNKNOWN_GAUGE},--events,${events},--audio,${track}"
  "a second job into a folder being written|2|another tovrix run is writing into this folder|flock,${OUT},${TOVRIX},run,${SCENARIO},--out,${OUT}"
)
foreach(c ${cases})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 reason)
  list(GET fields 1 status)
  list(GET fields 2 text)
  list(GET fields 3 command)
  string(REPLACE "," ";" command "${command}")
  tovrix_run(${status} "${text}" ${command})
  outputs(after)
  if(NOT after STREQUAL before)
    message(FATAL_ERROR "${reason}: the outputs changed.\nbefore:\n${before}\nafter:\n${after}")
  endif()
  message(STATUS "${reason}: outputs kept")
endforeach()

# A good run replaces the whole set: no picture of the run before stays.
tovrix_run(0 "" ${TOVRIX} run ${OTHER_SCENARIO} --out ${OUT})
outputs(after)
if(after MATCHES "01-level.png" OR after MATCHES "(^|\n|/)\\.")
  message(FATAL_ERROR "pictures or temporary files of the run before stayed:\n${after}")
endif()
