# Runs tovrix on a bad scenario: it must exit with status 2, print one line
# on stderr naming the file, and write no event.
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_refusal.cmake)
get_filename_component(name ${SCENARIO} NAME)
expect_refusal(EXPECT ${name} COMMAND ${TOVRIX} run ${SCENARIO})
