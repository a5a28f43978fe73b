# The one warning set of every target of ours, tests and tools included.
# Warnings are errors only where asked (TOVRIX_WERROR: the dev, ci and
# windows presets), so a user's newer compiler with new warnings still builds.
option(TOVRIX_WERROR "Treat warnings as errors" OFF)

set(TOVRIX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(TOVRIX_WERROR)
  list(APPEND TOVRIX_WARNINGS -Werror)
endif()

function(tovrix_warnings target)
  target_compile_options(${target} PRIVATE ${TOVRIX_WARNINGS})
endfunction()
