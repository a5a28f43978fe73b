# The every-sound flight plays every sound the gauges can make: each file the
# sound generator makes and each sound path the built modules name is played
# (and not refused) at least once in its event log. A sound added to either
# and never heard fails here.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

execute_process(COMMAND ${SOUNDGEN} --names OUTPUT_VARIABLE generated OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" sounds "${generated}")
foreach(module ${MODULES})
  file(STRINGS ${module} paths REGEX "sound\\\\TOVRIX\\\\[A-Za-z0-9_]+\\.wav")
  string(REGEX MATCHALL "sound\\\\TOVRIX\\\\[A-Za-z0-9_]+\\.wav" paths "${paths}")
  if(NOT paths AND module MATCHES "TOVRIX\\.")
    message(FATAL_ERROR "${module} names no sound: has the sound paths' spelling changed?")
  endif()
  foreach(path ${paths})
    string(REGEX REPLACE "^sound\\\\TOVRIX\\\\(.*)\\.wav$" "\\1" name "${path}")
    list(APPEND sounds ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES sounds)

execute_process(COMMAND ${TOVRIX} run ${PROFILE} --events ${OUT}/events.jsonl RESULT_VARIABLE status ERROR_VARIABLE err
                OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tovrix run ${PROFILE} failed (${status}): ${err}")
endif()
file(READ ${OUT}/events.jsonl events)

set(unheard)
foreach(name ${sounds})
  # A play accepted by GaugeSound: its line ends after "loop", with no "refused".
  string(REGEX MATCH "\"event\":\"play\",\"file\":\"sound\\\\\\\\TOVRIX\\\\\\\\${name}\\.wav\",\"id\":\"[^\"]*\",\"loop\":[01]}"
               heard "${events}")
  if(NOT heard)
    list(APPEND unheard ${name})
  endif()
endforeach()
list(LENGTH sounds count)
if(unheard)
  string(REPLACE ";" ", " unheard "${unheard}")
  message(FATAL_ERROR "${PROFILE}: of the ${count} sounds these are never played: ${unheard}")
endif()
message(STATUS "all ${count} sounds played")
