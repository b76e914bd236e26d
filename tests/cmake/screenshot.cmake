# Window mode end to end: render the test scene under a virtual X display (software GL), write a
# screenshot and check that it is not blank and that a UI element and a 3D object show where the
# scene puts them. Skipped where xvfb-run is missing (scripts/install-deps.sh installs it).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  set(shot ${CMAKE_CURRENT_BINARY_DIR}/screenshots/render_test.png)
  add_test(NAME screenshot/render_test
    COMMAND sh -c "rm -f '${shot}' && mkdir -p '${CMAKE_CURRENT_BINARY_DIR}/screenshots/data' && \
'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --scene RenderTest --chain test \
--frames 20 --no-vsync --screenshot '${shot}' --data-dir '${CMAKE_CURRENT_BINARY_DIR}/screenshots/data' && \
'$<TARGET_FILE:screenshot_check>' '${shot}' --size 1280 720 \
--region banner 40 30 60 60 '#1a33f2' 40 0.9 \
--region play_button 1040 620 40 60 '#26bf40' 40 0.9 \
--region progress_fill 40 656 380 18 '#ff8c1a' 40 0.8 \
--region play_label 1100 635 80 30 '#ffffff' 50 0.15 \
--region tacho_ring 1215 90 20 40 '#ff4d1a' 60 0.35 \
--region red_box 560 300 100 120 red 0 0.9 \
--region inactive_box_not_drawn 600 400 80 60 '!green' 0 0.01")
  set_tests_properties(screenshot/render_test PROPERTIES TIMEOUT 120)

  # A session's first frame shows the UI over the sky's colour and the 3D view from the next frame
  # on (REDLINE_UI_FIRST=1 makes a run of a fixed frame count start so): after one frame the UI is
  # there and the red box is not; after two both are, and the log says when each reached the screen.
  set(first ${CMAKE_CURRENT_BINARY_DIR}/screenshots/first_frame)
  set(run "REDLINE_UI_FIRST=1 '${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' \
--scene RenderTest --chain test --no-vsync")
  add_test(NAME screenshot/first_frame_ui
    COMMAND sh -c "rm -rf '${first}' && mkdir -p '${first}/one' '${first}/two' && \
${run} --frames 1 --screenshot '${first}/one.png' --data-dir '${first}/one' && \
'$<TARGET_FILE:screenshot_check>' '${first}/one.png' --size 1280 720 \
--region banner 40 30 60 60 '#1a33f2' 40 0.9 --region play_button 1040 620 40 60 '#26bf40' 40 0.9 \
--region red_box_not_yet 560 300 100 120 '!red' 0 0.01 && \
grep -q 'first frame of .RenderTest. on screen' '${first}/one/redline.log' && \
! grep -q '3D view of' '${first}/one/redline.log' && \
${run} --frames 2 --screenshot '${first}/two.png' --data-dir '${first}/two' && \
'$<TARGET_FILE:screenshot_check>' '${first}/two.png' --size 1280 720 \
--region banner 40 30 60 60 '#1a33f2' 40 0.9 --region red_box 560 300 100 120 red 0 0.9 && \
grep -A1000 'first frame of .RenderTest. on screen' '${first}/two/redline.log' | \
grep -q '3D view of .RenderTest. on screen at [0-9.]* s, [0-9]* ms after launch'")
  set_tests_properties(screenshot/first_frame_ui PROPERTIES TIMEOUT 120)
else()
  message(STATUS "xvfb-run not found: the screenshot test is skipped")
endif()

# Without a display the window mode says so, points to --headless, and exits with status 3.
add_test(NAME window/no_display
  COMMAND sh -c "env -u DISPLAY -u WAYLAND_DISPLAY '$<TARGET_FILE:redline>' --scene RenderTest --chain test --frames 1 \
--data-dir '${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-nodisplay' 2>&1; echo \"exit status $?\"")
set_tests_properties(window/no_display PROPERTIES PASS_REGULAR_EXPRESSION "--headless.*exit status 3" TIMEOUT 60)
