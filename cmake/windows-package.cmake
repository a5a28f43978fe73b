# The user's package: a zip laid out as the simulator's main folder, so that
# unpacking it there installs everything (see packaging/windows/INSTALL.txt):
#   TOVRIX GaugeSound/GaugeSound.dll
#                             ours, for the user to copy beside the
#                             simulator's program only where no GaugeSound.dll
#                             is (unpacking never replaces one another add-on
#                             installed); the modules find it there with
#                             LoadLibraryA("GaugeSound")
#   Gauges/                   both modules and the live link's
#   sound/TOVRIX/             the wave files the gauges play
#   TOVRIX example/panel.cfg  panels/panel.cfg, which places every gauge,
#   TOVRIX example/*.bmp      and the faces of its windows (tools/artgen)
#   TOVRIX example/TOVRIX_LINK.cfg
#                             the live link's configuration, to copy beside it
#   TOVRIX bench/             the live bench (tovrix serve) on the installed
#                             gauges: bench.cmd starts it; bin/ holds
#                             tovrix.exe and a GaugeSound.dll of its own,
#                             share/tovrix/web/ the page, share/tovrix/
#                             scenarios/ the flights it plays and
#                             share/tovrix/gauges.json its gallery's reference
#   INSTALL-TOVRIX.txt
# named TOVRIX-VERSION.zip after the project's version. scripts/package.sh
# builds it (CPack's ZIP generator).
install(FILES $<TARGET_FILE:TOVRIX> $<TARGET_FILE:TOVRIX_PNLFLD> $<TARGET_FILE:TOVRIX_LINK> DESTINATION Gauges)
install(FILES $<TARGET_FILE:GaugeSound> DESTINATION "TOVRIX GaugeSound")
# The generated sounds (tools/soundgen), under the names the gauges play.
if(TOVRIX_BUILD_SOUNDS)
  install(DIRECTORY ${TOVRIX_SOUND_ROOT}/sound/TOVRIX/ DESTINATION sound/TOVRIX FILES_MATCHING PATTERN "*.wav" PATTERN ".*" EXCLUDE)
endif()

# The texts with Windows line ends.
set(package_texts ${CMAKE_BINARY_DIR}/package-texts)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/INSTALL.txt ${package_texts}/INSTALL-TOVRIX.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/panels/panel.cfg ${package_texts}/panel.cfg @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/TOVRIX_LINK.cfg ${package_texts}/TOVRIX_LINK.cfg @ONLY NEWLINE_STYLE CRLF)
install(FILES ${package_texts}/INSTALL-TOVRIX.txt DESTINATION .)
install(FILES ${package_texts}/panel.cfg ${package_texts}/TOVRIX_LINK.cfg DESTINATION "TOVRIX example")
install(DIRECTORY ${TOVRIX_ART_DIR}/panel/ DESTINATION "TOVRIX example" FILES_MATCHING PATTERN "*.bmp")

# The bench, laid out as the build lays it out so that tovrix.exe finds its
# page in ../share/tovrix/web; its GaugeSound.dll beside the program, where
# the modules it flies find it first and report their sounds to the page.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/bench.cmd ${package_texts}/bench.cmd @ONLY NEWLINE_STYLE CRLF)
install(FILES ${package_texts}/bench.cmd DESTINATION "TOVRIX bench")
install(FILES $<TARGET_FILE:tovrix> $<TARGET_FILE:GaugeSound> DESTINATION "TOVRIX bench/bin")
install(DIRECTORY ${TOVRIX_SHARE_DIR}/web/ DESTINATION "TOVRIX bench/share/tovrix/web")
install(DIRECTORY ${TOVRIX_SHARE_DIR}/scenarios/ DESTINATION "TOVRIX bench/share/tovrix/scenarios")
install(FILES ${TOVRIX_SHARE_DIR}/gauges.json DESTINATION "TOVRIX bench/share/tovrix")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME TOVRIX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME TOVRIX-${PROJECT_VERSION})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
