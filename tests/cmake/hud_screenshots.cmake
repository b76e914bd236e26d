# The money chain's riding HUD in a window (software GL): solid controls where the player's thumbs
# go, the objective card with its OK button above the rider, the pause card's six buttons inside a
# 4:3 screen, and key hints in place of the touch buttons while keys ride the bike.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  function(redline_hud_shot name width height frames)
    set(shot ${CMAKE_CURRENT_BINARY_DIR}/screenshots/hud-${name}.png)
    set(data ${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-hud-${name})
    set(args "")
    set(checks "")
    set(into args)
    foreach(arg IN LISTS ARGN)
      if(arg STREQUAL "CHECKS")
        set(into checks)
      else()
        string(APPEND ${into} " '${arg}'")
      endif()
    endforeach()
    add_test(NAME screenshot/hud_${name}
      COMMAND sh -c "rm -rf '${shot}' '${data}' && mkdir -p '${data}' && \
'${XVFB_RUN}' -a -s '-screen 0 1280x800x24' '$<TARGET_FILE:redline>' --chain money --level 1 \
--width ${width} --height ${height} --frames ${frames} --no-vsync --screenshot '${shot}' --data-dir '${data}' ${args} && \
'$<TARGET_FILE:screenshot_check>' '${shot}' --size ${width} ${height} ${checks}")
    set_tests_properties(screenshot/hud_${name} PROPERTIES TIMEOUT 180)
  endfunction()
  # The level opens on its objective: the red OK above the rider, the controls solid.
  redline_hud_shot(objective 1280 720 300 CHECKS
    --region ok_button 545 262 45 24 "#ed4229" 30 0.9
    --region objective_card 230 290 120 30 "#1b1e25" 20 0.9
    --region gas 1150 610 60 50 "#125423" 30 0.8
    --region brake 990 630 50 30 "#691711" 30 0.8
    --region nitro 1118 455 30 20 "#153b77" 30 0.8)
  # Paused at 4:3: the second row's buttons (of three rows, OPTIONS and HELP below) are on the card,
  # the outer ones inside the screen.
  redline_hud_shot(pause_4_3 960 720 330 --press return@150 --press p@190 CHECKS
    --region swipe 608 408 25 14 "#3d4557" 20 0.9
    --region buttons 175 408 25 14 "#3d4557" 20 0.9
    --region tilt 392 408 25 14 "#3d4557" 20 0.9)
  # Riding on the keys: the held GAS shows as a lit hint, the big green button gives way.
  redline_hud_shot(key_hints 1280 720 300 --press return@150 --press up@200-300 CHECKS
    --region gas_hint 1140 592 80 10 "#d9722f" 30 0.8
    --region no_gas_button 1110 560 130 110 "!#125423" 30 0.02)
else()
  message(STATUS "xvfb-run not found: the HUD screenshot tests are skipped")
endif()
