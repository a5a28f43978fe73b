# Rendering checks. The painter's tests live in tests/render/ and run in
# host_tests, which links the painter for them; here the command line draws
# the shipped panel and refuses bad panel files and bitmaps.
target_link_libraries(host_tests PRIVATE tovrix_render)

set(render_work ${CMAKE_BINARY_DIR}/tests/render)
file(MAKE_DIRECTORY ${render_work})
set(tour ${PROJECT_SOURCE_DIR}/scenarios/panel_tour.json)
set(shipped_panel ${PROJECT_SOURCE_DIR}/panels/panel.cfg)

# With the generated art: the shipped panel by day and by night, one gauge enlarged.
if(TARGET tovrix_art)
  add_test(NAME cli.render.panel_day
           COMMAND tovrix render ${tour} --panel ${shipped_panel} --mark cruise --out ${render_work}/panel_day.png)
  add_test(NAME cli.render.panel_night
           COMMAND tovrix render ${tour} --panel ${shipped_panel} --mark "flood on" --night --scale 0.5
                   --out ${render_work}/panel_night.png)
  add_test(NAME cli.render.gauge
           COMMAND tovrix render ${tour} --gauge TOVRIXVSI --frame 30 --scale 2 --out ${render_work}/vsi.png)
  # A flight profile is flown as the scenario it converts to.
  add_test(NAME cli.render.profile
           COMMAND tovrix render ${PROJECT_SOURCE_DIR}/scenarios/profiles/go_around.json --panel ${shipped_panel}
                   --window 0 --frame 400 --out ${render_work}/go_around.png)
endif()

set(expect_error ${PROJECT_SOURCE_DIR}/tests/render/expect_render_error.cmake)
foreach(case too_few_fields:3 gauge_of_other_module:3 before_any_section:1)
  string(REPLACE ":" ";" parts ${case})
  list(GET parts 0 stem)
  list(GET parts 1 line)
  set(file ${PROJECT_SOURCE_DIR}/tests/render/bad/${stem}.cfg)
  add_test(NAME cli.render.bad.${stem}
           COMMAND ${CMAKE_COMMAND} -DTOVRIX=$<TARGET_FILE:tovrix> -DSCENARIO=${tour} -DPANEL=${file}
                   -DEXPECT=${stem}.cfg:${line}: -DWORK=${render_work}/${stem} -P ${expect_error})
endforeach()
add_test(NAME cli.render.bad.bitmap
         COMMAND ${CMAKE_COMMAND} -DTOVRIX=$<TARGET_FILE:tovrix> -DSCENARIO=${tour}
                 -DART=${PROJECT_SOURCE_DIR}/tests/render/bad_art -DEXPECT=TOVRIX.rc:2: -DWORK=${render_work}/bitmap
                 -P ${expect_error})

# The gallery draws with the generated art.
if(TARGET tovrix_art)
  target_compile_definitions(host_tests PRIVATE TOVRIX_TEST_ART_DIR="${TOVRIX_ART_DIR}")
endif()

# One window of a panel file by number, section name or title, the first
# without --window, or all of them one below the other, each under a title
# strip of 30 pixels: name | --window | picture size.
set(two_windows ${PROJECT_SOURCE_DIR}/tests/render/two_windows.cfg)
set(climb ${PROJECT_SOURCE_DIR}/scenarios/vsi_climb.json)
if(TARGET tovrix_art)
  foreach(case "default||600x300" "all|all|600x560" "all_any_case|ALL|600x560" "number|1|400x200" "title|instruments|600x300" "section|WINDOW00|600x300")
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 window)
    list(GET fields 2 size)
    set(png ${render_work}/window_${name}.png)
    set(args render,${climb},--panel,${two_windows},--frame,1,--out,${png})
    if(window)
      string(APPEND args ",--window,${window}")
    endif()
    add_test(NAME cli.render.window.${name}
             COMMAND ${CMAKE_COMMAND} -DTOVRIX=$<TARGET_FILE:tovrix> -DARGS=${args} -DPNG=${png} -DSIZE=${size}
                     -P ${PROJECT_SOURCE_DIR}/tests/render/expect_png_size.cmake)
  endforeach()
endif()
# What is refused: name | exit status | part of the one line | the arguments.
set(expect_refusal ${PROJECT_SOURCE_DIR}/tests/app/expect_refusal.cmake)
foreach(case
  "window_missing|2|the windows are Window00 \"Instruments\", Window01 \"Engines\"|render,${climb},--panel,${two_windows},--window,2,--frame,1,--out,${render_work}/w.png"
  "gallery_out_a_file|1|two_windows.cfg: cannot be created|gallery,--out,${two_windows}")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 status)
  list(GET fields 2 text)
  list(GET fields 3 args)
  add_test(NAME cli.render.refused.${name}
           COMMAND ${CMAKE_COMMAND} -DTOVRIX=$<TARGET_FILE:tovrix> -DSTATUS=${status} "-DEXPECT=${text}" "-DARGS=${args}"
                   -P ${expect_refusal})
endforeach()
