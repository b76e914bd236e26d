# The look test scene in a window under each graphics preset (software GL): the sun's shadow map
# darkens the ground behind the pillar and beside the ball at medium and high; low has no shadow
# map, so that ground stays lit and the crate stands on its blob shadow instead. Screenshots are
# kept in build/.../tests/screenshots/ to look at.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  function(redline_look_shot preset)
    set(shot ${CMAKE_CURRENT_BINARY_DIR}/screenshots/look_${preset}.png)
    set(data ${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-look-${preset})
    set(checks "")
    foreach(arg IN LISTS ARGN)
      string(APPEND checks " '${arg}'")
    endforeach()
    add_test(NAME screenshot/look_${preset}
      COMMAND sh -c "rm -rf '${shot}' '${data}' && mkdir -p '${data}' && \
'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --scene LookTest --chain test \
--graphics ${preset} --frames 10 --no-vsync --screenshot '${shot}' --data-dir '${data}' && \
'$<TARGET_FILE:screenshot_check>' '${shot}' --size 1280 720 ${checks}")
    set_tests_properties(screenshot/look_${preset} PROPERTIES TIMEOUT 120)
  endfunction()
  # The sunny ground in front, the blue crate, and the sky above the horizon (clouds or not).
  set(common
    --region lit_ground 250 480 100 40 "#dad8d1" 10 0.9
    --region crate 470 345 30 25 "#24448c" 20 0.9
    --region sky 100 10 1080 60 "#bed6ee" 30 0.6)
  redline_look_shot(medium ${common}
    --region pillar_shadow 615 297 40 8 "#898a89" 14 0.8
    --region ball_shadow 790 376 20 6 "#898a89" 14 0.8
    --region no_blob_under_crate 512 352 14 12 "!#a8a6a1" 14 0.05)
  redline_look_shot(high ${common}
    --region pillar_shadow 615 297 40 8 "#898a89" 14 0.8
    --region ball_shadow 790 376 20 6 "#898a89" 14 0.8)
  redline_look_shot(low ${common}
    --region no_pillar_shadow 615 297 40 8 "!#898a89" 14 0.05
    --region blob_under_crate 512 352 14 12 "#a8a6a1" 14 0.35)
else()
  message(STATUS "xvfb-run not found: the look screenshot tests are skipped")
endif()

# The five bikes side by side: each shows its livery where its tank or fairing is (the street bike's
# red tank, the dirt bike's green tank, the sport bike's blue fairing, the tourer's white fairing).
if(XVFB_RUN)
  set(shot ${CMAKE_CURRENT_BINARY_DIR}/screenshots/lineup.png)
  set(data ${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-lineup)
  add_test(NAME screenshot/lineup
    COMMAND sh -c "rm -rf '${shot}' '${data}' && mkdir -p '${data}' && \
'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --scene Lineup --chain test \
--frames 30 --no-vsync --screenshot '${shot}' --data-dir '${data}' && \
'$<TARGET_FILE:screenshot_check>' '${shot}' --size 1280 720 \
--region street_tank 150 340 12 6 red 0 0.7 \
--region dirt_tank 415 330 12 6 green 0 0.7 \
--region sport_fairing 655 343 12 8 blue 0 0.7 \
--region tourer_fairing 1158 338 8 6 '#acb0ba' 30 0.6")
  set_tests_properties(screenshot/lineup PROPERTIES TIMEOUT 120)
endif()

# At night (medium preset): the street lamp on the right and the bikes' head lights light pools on
# the ground, while the ground away from them stays dark.
if(XVFB_RUN)
  set(shot ${CMAKE_CURRENT_BINARY_DIR}/screenshots/night.png)
  set(data ${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-night)
  add_test(NAME screenshot/night
    COMMAND sh -c "rm -rf '${shot}' '${data}' && mkdir -p '${data}' && \
'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --scene Night --chain test \
--frames 30 --no-vsync --screenshot '${shot}' --data-dir '${data}' && \
'$<TARGET_FILE:screenshot_check>' '${shot}' --size 1280 720 \
--region lamp_pool 1020 465 90 25 '#565560' 22 0.8 \
--region dark_ground 150 600 200 60 '#1d2338' 14 0.9 \
--region lamp_pool_not_dark 1020 465 90 25 '!#1d2338' 14 0.02")
  set_tests_properties(screenshot/night PROPERTIES TIMEOUT 120)
endif()

# Backdrops lying on one another (kerbs on a road on ground tiles on a red slab kilometres across,
# a few centimetres apart): near and far, the tiles and the road hide the slab; it shows only past
# the tiles' far end, at the horizon.
if(XVFB_RUN)
  set(shot ${CMAKE_CURRENT_BINARY_DIR}/screenshots/layers.png)
  set(data ${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-layers)
  add_test(NAME screenshot/layers
    COMMAND sh -c "rm -rf '${shot}' '${data}' && mkdir -p '${data}' && \
'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --scene Layers --chain test \
--graphics medium --frames 10 --no-vsync --screenshot '${shot}' --data-dir '${data}' && \
'$<TARGET_FILE:screenshot_check>' '${shot}' --size 1280 720 \
--region far_tiles_left 40 302 420 50 '!red' 0 0.01 \
--region far_tiles_right 820 302 420 50 '!red' 0 0.01 \
--region far_road 590 310 100 40 '!red' 0 0.01 \
--region near_tiles 20 330 200 80 '#aeaeaa' 16 0.9 \
--region near_road 500 600 280 100 '#313136' 16 0.9")
  set_tests_properties(screenshot/layers PROPERTIES TIMEOUT 120)
endif()
