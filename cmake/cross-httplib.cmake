# cpp-httplib for the cross build. Debian's package is built split: its
# header declares, a compiled library for the build machine defines. The
# cross build takes the same release from Debian's source package instead,
# whose httplib.h is the whole library: the upstream tarball and Debian's
# patches, each checked against the checksum pinned here before it is used.
# The files are kept outside the sources: the downloads in a cache folder
# (TOVRIX_DOWNLOAD_CACHE, by default $XDG_CACHE_HOME/tovrix or
# ~/.cache/tovrix), the unpacked library in the build folder's _deps/.
set(httplib_version 0.11.4)
set(httplib_debian_revision 1+deb12u1)
set(httplib_pool http://deb.debian.org/debian/pool/main/c/cpp-httplib)
set(httplib_orig cpp-httplib_${httplib_version}+ds.orig.tar.xz)
set(httplib_orig_sha256 8b1a5df569003b6a4f24c68489bbda5c64aec94697bdc9ebba5d79408b2ae7eb)
set(httplib_debian cpp-httplib_${httplib_version}+ds-${httplib_debian_revision}.debian.tar.xz)
set(httplib_debian_sha256 a0adf8a38610806f6d94ba69839438635e5e6580775e28ff31d6a081e34f1484)

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(default_cache $ENV{XDG_CACHE_HOME}/tovrix)
else()
  set(default_cache $ENV{HOME}/.cache/tovrix)
endif()
set(TOVRIX_DOWNLOAD_CACHE ${default_cache} CACHE PATH "Folder keeping the source packages the cross build downloads")

# A download kept in the cache once its checksum is right; fetched again
# when it is missing or not the file pinned.
function(tovrix_pinned_download name sha256 out)
  set(file ${TOVRIX_DOWNLOAD_CACHE}/${name})
  if(EXISTS ${file})
    file(SHA256 ${file} have)
  endif()
  if(NOT EXISTS ${file} OR NOT have STREQUAL sha256)
    message(STATUS "Downloading ${name}")
    file(DOWNLOAD ${httplib_pool}/${name} ${file}.part EXPECTED_HASH SHA256=${sha256} STATUS status)
    list(GET status 0 code)
    if(NOT code EQUAL 0)
      file(REMOVE ${file}.part)
      list(GET status 1 why)
      message(FATAL_ERROR "${httplib_pool}/${name}: ${why} (the cross build needs cpp-httplib's source; "
                          "put the file in ${TOVRIX_DOWNLOAD_CACHE} by hand where there is no network)")
    endif()
    file(RENAME ${file}.part ${file})
  endif()
  set(${out} ${file} PARENT_SCOPE)
endfunction()

set(httplib_dir ${CMAKE_BINARY_DIR}/_deps/cpp-httplib-${httplib_version}+ds-${httplib_debian_revision})
set(httplib_stamp ${httplib_dir}/.unpacked-${httplib_orig_sha256}-${httplib_debian_sha256})
if(NOT EXISTS ${httplib_stamp})
  tovrix_pinned_download(${httplib_orig} ${httplib_orig_sha256} orig)
  tovrix_pinned_download(${httplib_debian} ${httplib_debian_sha256} debian)
  file(REMOVE_RECURSE ${httplib_dir})
  file(MAKE_DIRECTORY ${httplib_dir}/unpack)
  file(ARCHIVE_EXTRACT INPUT ${orig} DESTINATION ${httplib_dir}/unpack)
  file(ARCHIVE_EXTRACT INPUT ${debian} DESTINATION ${httplib_dir}/unpack)
  file(GLOB top LIST_DIRECTORIES true ${httplib_dir}/unpack/*httplib*)
  list(LENGTH top count)
  if(NOT count EQUAL 1 OR NOT EXISTS ${top}/httplib.h)
    message(FATAL_ERROR "${orig}: no single folder holding httplib.h")
  endif()
  # Debian's patches in the order of its series file, as its package applies them.
  find_program(PATCH_PROGRAM patch REQUIRED)
  file(STRINGS ${httplib_dir}/unpack/debian/patches/series patches REGEX "^[^#]")
  foreach(p ${patches})
    execute_process(COMMAND ${PATCH_PROGRAM} -p1 --batch --quiet -i ${httplib_dir}/unpack/debian/patches/${p}
                    WORKING_DIRECTORY ${top} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${httplib_debian}: patch ${p} does not apply")
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${httplib_dir}/include)
  file(COPY ${top}/httplib.h ${top}/LICENSE DESTINATION ${httplib_dir}/include)
  file(REMOVE_RECURSE ${httplib_dir}/unpack)
  file(TOUCH ${httplib_stamp})
endif()

# Windows sockets; inet_pton and WSAPoll are there from Windows Vista on.
add_library(tovrix_httplib INTERFACE IMPORTED)
set_target_properties(tovrix_httplib PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${httplib_dir}/include
                                                INTERFACE_COMPILE_DEFINITIONS _WIN32_WINNT=0x0600
                                                INTERFACE_LINK_LIBRARIES ws2_32)
