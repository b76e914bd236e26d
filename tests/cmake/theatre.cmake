# The replay theatre in a window (software GL): the keyboard ride of level 0 is recorded by the
# automation runner, then played in the theatre. Paused with Space and jumped 5 s on with the right
# arrow, the whole bar shows PAUSED and a timeline played up to half the 13 s ride; left alone while
# playing, the bar gives way to a slim strip and the HUD's bottom row shows again.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  set(theatre_data ${CMAKE_CURRENT_BINARY_DIR}/theatre)
  set(theatre_record "rm -rf '${theatre_data}' && \
'$<TARGET_FILE:redline>' --headless --scenario '${CMAKE_CURRENT_SOURCE_DIR}/scenarios/replay/keyboard_level0.auto' \
--data-dir '${theatre_data}/d' >/dev/null 2>&1 && f=$(ls '${theatre_data}/d/replays/'run-*-money-0.rlr)")
  set(theatre_window "'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --replay \"$f\" \
--data-dir '${theatre_data}/d' --width 1280 --height 720 --no-vsync")
  add_test(NAME screenshot/theatre_bar_paused
    COMMAND sh -c "${theatre_record} && ${theatre_window} --frames 200 --press space@100 --press right@140 \
--screenshot '${theatre_data}/paused.png' && \
'$<TARGET_FILE:screenshot_check>' '${theatre_data}/paused.png' --size 1280 720 \
--region paused_badge 72 614 6 26 '#ed4229' 30 0.9 \
--region played_to_the_jump 75 656 480 6 '#ed4229' 30 0.9 \
--region not_yet_played 700 656 420 6 '#3d4557' 20 0.9 \
--region backdrop 760 640 200 10 '#0f1217' 25 0.9")
  add_test(NAME screenshot/theatre_bar_slim
    COMMAND sh -c "${theatre_record} && ${theatre_window} --frames 400 --screenshot '${theatre_data}/slim.png' && \
'$<TARGET_FILE:screenshot_check>' '${theatre_data}/slim.png' --size 1280 720 \
--region strip_played 260 701 300 4 '#ed4229' 30 0.9 \
--region no_paused_badge 72 614 6 26 '!#ed4229' 30 0.1 \
--region no_backdrop 770 640 160 10 '!#0f1217' 25 0.2")
  # The list of saved runs, after a second ride (left by HOME): newest first, Down has chosen the
  # second row (the keyboard ride), the card in the panels' ink under the accent stripe.
  add_test(NAME screenshot/theatre_saved_runs
    COMMAND sh -c "${theatre_record} && \
'$<TARGET_FILE:redline>' --headless --scenario '${CMAKE_CURRENT_SOURCE_DIR}/scenarios/theatre/ride_then_home.auto' \
--data-dir '${theatre_data}/d' >/dev/null 2>&1 && \
'${XVFB_RUN}' -a -s '-screen 0 1280x720x24' '$<TARGET_FILE:redline>' --replay-list --data-dir '${theatre_data}/d' \
--width 1280 --height 720 --no-vsync --frames 30 --press down@10 --screenshot '${theatre_data}/list.png' && \
'$<TARGET_FILE:screenshot_check>' '${theatre_data}/list.png' --size 1280 720 \
--region second_row_chosen 300 208 500 2 '#ffd94d' 40 0.8 \
--region first_row_not_chosen 300 161 500 2 '!#ffd94d' 40 0.1 \
--region card 200 300 800 200 '#1b1d24' 12 0.95 \
--region accent_stripe 300 61 600 5 '#ed4229' 30 0.9")
  # They share a data folder: one at a time.
  set_tests_properties(screenshot/theatre_bar_paused screenshot/theatre_bar_slim screenshot/theatre_saved_runs
    PROPERTIES TIMEOUT 180 RESOURCE_LOCK theatre_data)
else()
  message(STATUS "xvfb-run not found: the theatre screenshot tests are skipped")
endif()
