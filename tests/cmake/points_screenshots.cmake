# The points chain in a window, under a virtual X display (software GL): its main menu, bike shop
# and level are drawn, written as screenshots (kept in build/.../tests/screenshots/points-*.png to
# look at) and checked where the screens put their key elements.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  function(redline_points_shot name scene frames)
    set(shot ${CMAKE_CURRENT_BINARY_DIR}/screenshots/points-${name}.png)
    set(data ${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-points-${name})
    set(checks "")
    foreach(arg IN LISTS ARGN)
      string(APPEND checks " '${arg}'")
    endforeach()
    add_test(NAME screenshot/points_${name}
      COMMAND sh -c "rm -rf '${shot}' '${data}' && mkdir -p '${data}' && \
'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --scene ${scene} --chain points \
--frames ${frames} --no-vsync --screenshot '${shot}' --data-dir '${data}' && \
'$<TARGET_FILE:screenshot_check>' '${shot}' --size 1280 720 ${checks}")
    set_tests_properties(screenshot/points_${name} PROPERTIES TIMEOUT 180)
  endfunction()
  # The red play button on the left, the showroom bike in the middle.
  redline_points_shot(main_menu MainMenu 30
    --region play_button 150 280 40 20 "#ed4229" 40 0.9
    --region bike 640 300 120 120 "!#9ba6b8" 25 0.5)
  # The play button at the right, the gold rim of the balance's coin at the top right, a gold price tag below.
  redline_points_shot(bike_shop BikeSelection 30
    --region play_button 1010 400 30 20 "#ed4229" 40 0.9
    --region coin_rim 1019 44 12 4 "#ffcc38" 40 0.8
    --region price_tag 332 597 30 12 "#ffcc38" 40 0.9)
  # The level opens on its goals, drawn over the dashboard at the left (the green ride button), the
  # rider in the middle of the screen in view beside them, not under the goals card's ink.
  redline_points_shot(level GamePlay 30
    --region ride_button 162 415 30 20 "#38b359" 40 0.9
    --region rider_in_view 625 290 30 40 "!#1a1e2b" 30 0.9
    --region timer_box 560 26 30 12 "#1a1e2b" 40 0.5)
endif()
