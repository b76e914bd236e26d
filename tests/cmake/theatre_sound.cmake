# The game's own sound holds while the replay theatre it opened plays (SAVED RUNS in the options;
# WATCH on a completion panel opens it the same way): the window's mix is written by OpenAL's
# wave-file writer and measured before, during and after (theatre_sound.sh, theatre_sound.py).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(PYTHON3 python3)
if(XVFB_RUN AND XDOTOOL AND PYTHON3)
  add_test(NAME window/theatre_holds_game_sound
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/cmake/theatre_sound.sh $<TARGET_FILE:redline> ${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/theatre_sound ${XVFB_RUN})
  set_tests_properties(window/theatre_holds_game_sound PROPERTIES TIMEOUT 180)
else()
  message(STATUS "xvfb-run, xdotool or python3 not found: the theatre sound test is skipped")
endif()
