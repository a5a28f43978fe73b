# The bitmaps of each gauge module: listed by its resource script
# (resources/<module>/<NAME>.rc), drawn during the build by tools/artgen into
# ${TOVRIX_ART_DIR}/<module>, replaced by a painted bitmap of the same file
# name from resources/<module>/override.
set(TOVRIX_ART_DIR ${CMAKE_BINARY_DIR}/art CACHE PATH "Folder the bitmaps of both modules are drawn into")

set(TOVRIX_RESOURCE_SCRIPT_main ${PROJECT_SOURCE_DIR}/resources/main/TOVRIX.rc)
set(TOVRIX_RESOURCE_SCRIPT_flood ${PROJECT_SOURCE_DIR}/resources/flood/TOVRIX_PNLFLD.rc)

# The files a module's resource script names, as paths under its art folder.
function(tovrix_resource_files module out_var)
  set(script ${TOVRIX_RESOURCE_SCRIPT_${module}})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  file(STRINGS ${script} lines REGEX "^[ \t]*[A-Za-z0-9_]+[ \t]+BITMAP[ \t]+\"[^\"]+\"")
  set(files "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" file "${line}")
    list(APPEND files ${TOVRIX_ART_DIR}/${module}/${file})
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()
