# The money chain in a window, under a virtual X display (software GL): the main menu, the bike
# shop, level selection and a level in progress are drawn, written as screenshots (kept in
# build/.../tests/screenshots/ to look at) and checked where the screens put their key elements.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  function(redline_menu_shot name scene frames)
    set(shot ${CMAKE_CURRENT_BINARY_DIR}/screenshots/${name}.png)
    set(data ${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-${name})
    set(checks "")
    foreach(arg IN LISTS ARGN)
      string(APPEND checks " '${arg}'")
    endforeach()
    add_test(NAME screenshot/${name}
      COMMAND sh -c "rm -rf '${shot}' '${data}' && mkdir -p '${data}' && \
'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --scene ${scene} --chain money \
--frames ${frames} --no-vsync --screenshot '${shot}' --data-dir '${data}' && \
'$<TARGET_FILE:screenshot_check>' '${shot}' --size 1280 720 ${checks}")
    set_tests_properties(screenshot/${name} PROPERTIES TIMEOUT 180)
  endfunction()
  # The red play button on the left, the gold rim of the balance's coin at the top right.
  redline_menu_shot(main_menu MainMenu 30
    --region play_button 110 210 40 20 "#ed4229" 40 0.9
    --region coin_rim 1019 44 12 4 "#ffcc38" 40 0.8)
  # The bike on its turntable in the middle, the next button at the bottom right.
  redline_menu_shot(bike_shop BikeSelection 30
    --region next_button 975 600 40 20 "#ed4229" 40 0.9
    --region bike 560 300 160 160 "!#9ba6b8" 25 0.6)
  # At 4:3 the shop's long title stands below the ad banner's band (50 pixels at the top left): no
  # white of its letters in the top 50 rows beside the banner, the letters a little lower.
  set(shop_4_3 ${CMAKE_CURRENT_BINARY_DIR}/screenshots/bike_shop_4_3.png)
  set(shop_4_3_data ${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-bike_shop_4_3)
  add_test(NAME screenshot/bike_shop_4_3
    COMMAND sh -c "rm -rf '${shop_4_3}' '${shop_4_3_data}' && mkdir -p '${shop_4_3_data}' && \
'${XVFB_RUN}' -a -s '-screen 0 1024x768x24' '$<TARGET_FILE:redline>' --scene BikeSelection --chain money \
--width 1024 --height 768 --frames 30 --no-vsync --screenshot '${shop_4_3}' --data-dir '${shop_4_3_data}' && \
'$<TARGET_FILE:screenshot_check>' '${shop_4_3}' --size 1024 768 \
--region title_under_banner_band 322 0 420 50 '!#ffffff' 40 0.002 --region title 420 66 180 28 '#ffffff' 40 0.2")
  set_tests_properties(screenshot/bike_shop_4_3 PROPERTIES TIMEOUT 180)
  # Level 1 unlocked in red, level 2 locked and dimmed.
  redline_menu_shot(level_selection LevelSelection 30
    --region level_1 115 205 30 15 "#ed4229" 40 0.9
    --region level_2_locked 335 205 30 15 "!#ed4229" 40 0.05)
  # A level five seconds in, its objective up: the world, the rider and the riding controls.
  redline_menu_shot(level GamePlay 300)
else()
  message(STATUS "xvfb-run not found: the menu screenshot tests are skipped")
endif()
