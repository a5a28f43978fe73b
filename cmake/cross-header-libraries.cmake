# The cross build takes the header-only libraries it needs (nlohmann-json,
# CLI11) from the build machine. Their own package files would put the build
# machine's whole include folder on the cross compiler's search path, where
# its C library headers would shadow the target's; so each library is offered
# through a package of its own here, whose include folder holds nothing but
# that library's headers.
function(tovrix_cross_header_library package target header_folder)
  find_path(${package}_HEADERS ${header_folder} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_file(${package}_VERSION_FILE ${package}ConfigVersion.cmake PATHS /usr/share/cmake/${package} /usr/lib/cmake/${package}
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(package_dir ${CMAKE_BINARY_DIR}/cross-packages/${package})
  set(include_dir ${package_dir}/include)
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${${package}_HEADERS}/${header_folder} ${include_dir}/${header_folder} SYMBOLIC)
  configure_file(${${package}_VERSION_FILE} ${package_dir}/${package}ConfigVersion.cmake COPYONLY)
  file(WRITE ${package_dir}/${package}Config.cmake
       "if(NOT TARGET ${target})\n"
       "  add_library(${target} INTERFACE IMPORTED)\n"
       "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${include_dir}\")\n"
       "endif()\n")
  set(${package}_DIR ${package_dir} CACHE PATH "Package of the build machine's ${package} headers" FORCE)
endfunction()

tovrix_cross_header_library(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
tovrix_cross_header_library(CLI11 CLI11::CLI11 CLI)

# stb's image writer (libstb-dev), which encodes the bench's bitmaps as PNG
# where Cairo is not to be had: its folder alone, as above.
find_path(STB_HEADERS stb/stb_image_write.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cross-packages/stb/include)
file(CREATE_LINK ${STB_HEADERS}/stb ${CMAKE_BINARY_DIR}/cross-packages/stb/include/stb SYMBOLIC)
add_library(tovrix_stb INTERFACE IMPORTED)
set_target_properties(tovrix_stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/cross-packages/stb/include)
