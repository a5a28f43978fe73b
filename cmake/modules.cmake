# Settings shared by the gauge modules: our warnings, hidden
# symbols but ImportTable and Linkage, and (on Windows) SSE2 floating point so
# both builds compute the same results.
function(tovrix_module_settings target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  tovrix_warnings(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
  endif()
endfunction()

# What every DLL the user installs (both modules, GaugeSound.dll) is linked
# with: no link time stamp, so two builds of one source are the same bytes,
# and in a release build no symbols or debug sections (the MinGW runtime
# brings its own).
function(tovrix_windows_dll_settings target)
  if(WIN32)
    target_link_options(${target} PRIVATE -static-libgcc -Wl,--no-insert-timestamp
                                          $<$<CONFIG:Release,MinSizeRel>:-s>)
  endif()
endfunction()

# A gauge module: a shared library named exactly after the deliverable
# (TOVRIX.gau on Windows, TOVRIX.so here).
function(tovrix_gauge_module name objects)
  add_library(${name} SHARED $<TARGET_OBJECTS:${objects}>)
  target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  if(WIN32)
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".gau")
    target_link_options(${name} PRIVATE -static-libstdc++ -Wl,--kill-at)
    tovrix_windows_dll_settings(${name})
  else()
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
    # A module's own references stay inside it, whatever the host exports.
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)
  endif()
endfunction()
