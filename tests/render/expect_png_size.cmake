# Runs tovrix with ARGS (its words between commas), which must succeed and
# write PNG as a picture of SIZE (WIDTHxHEIGHT).
string(REPLACE "," ";" args "${ARGS}")
file(REMOVE ${PNG})
execute_process(COMMAND ${TOVRIX} ${args} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}: ${err}")
endif()
# The header's width and height, big-endian after the signature and IHDR's length and type.
file(READ ${PNG} head OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${head}" 0 8 width)
string(SUBSTRING "${head}" 8 8 height)
math(EXPR width "0x${width}")
math(EXPR height "0x${height}")
if(NOT "${width}x${height}" STREQUAL "${SIZE}")
  message(FATAL_ERROR "${PNG} is ${width}x${height}, expected ${SIZE}")
endif()
