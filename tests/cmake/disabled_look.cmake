# Buttons that cannot act look it, label included: on the level selection of a new player, level 1
# shows its white number, locked level 2 a faded grey one. Drawn in a window under a virtual X
# display (software GL); skipped where xvfb-run is missing.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  set(shot ${CMAKE_CURRENT_BINARY_DIR}/screenshots/disabled_look.png)
  set(data ${CMAKE_CURRENT_BINARY_DIR}/screenshots/data-disabled_look)
  add_test(NAME screenshot/disabled_look
    COMMAND sh -c "rm -rf '${shot}' '${data}' && mkdir -p '${data}' && \
'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --scene LevelSelection --chain money \
--frames 20 --no-vsync --screenshot '${shot}' --data-dir '${data}' && \
'$<TARGET_FILE:screenshot_check>' '${shot}' --size 1280 720 \
--region level_1_label 185 232 30 36 '#ffffff' 40 0.15 \
--region level_2_label 405 232 30 36 '!#ffffff' 60 0.01 \
--region level_2_face 345 280 40 12 '!#ed4229' 60 0.01")
  set_tests_properties(screenshot/disabled_look PROPERTIES TIMEOUT 120)
endif()
