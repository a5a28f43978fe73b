# scripts/check-includes.sh on a tree of its own: an include against the
# layers' order (a name relative to the file too) is one line naming the
# file, the include and the rule, status 1; an include of a layer below
# passes.
# Usage: cmake -DCHECK=scripts/check-includes.sh -DWORK=folder -P expect_include_check.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/sim/ok.cpp "#include \"sim/panel.h\"\n#include \"formats/bitmap.h\"\n")
file(WRITE ${WORK}/gaugesound/mixer.h "#include \"limiter.h\"\n#include \"../audio/limiter.h\"\n")
file(WRITE ${WORK}/display/art.cpp "  #  include \"bench/server.h\"\n")
execute_process(COMMAND bash ${CHECK} ${WORK} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
set(expected
    "gaugesound/mixer.h:2: #include \"../audio/limiter.h\": gaugesound/ includes nothing of audio/"
    "display/art.cpp:1: #include \"bench/server.h\": display/ includes nothing of bench/")
foreach(line ${expected})
  string(FIND "${err}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the include check did not say \"${line}\":\n${err}")
  endif()
endforeach()
if(NOT status EQUAL 1 OR err MATCHES "ok.cpp")
  message(FATAL_ERROR "the include check ended ${status}:\n${err}")
endif()
