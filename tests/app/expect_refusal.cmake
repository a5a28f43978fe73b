# Runs tovrix with ARGS (its words between commas): it must exit with STATUS
# and print one line on stderr holding EXPECT, and nothing on stdout.
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_refusal.cmake)
string(REPLACE "," ";" args "${ARGS}")
expect_refusal(STATUS ${STATUS} EXPECT "${EXPECT}" COMMAND ${TOVRIX} ${args})
