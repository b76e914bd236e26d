# The demo in the window: `redline --autoplay` under a virtual X display (software GL) rides the
# first level of each chain, and the bike is found well away from its start after a few seconds
# (tests/cmake/window_autoplay.sh). Skipped where xvfb-run is missing.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  foreach(chain money points)
    add_test(NAME window/autoplay_${chain}
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/cmake/window_autoplay.sh $<TARGET_FILE:redline> ${XVFB_RUN}
              ${chain} 600 20 ${CMAKE_CURRENT_BINARY_DIR}/screenshots/autoplay-${chain})
    # The system's GL, X and D-Bus libraries keep a few allocations until exit on purpose.
    set_tests_properties(window/autoplay_${chain} PROPERTIES TIMEOUT 180 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endforeach()
else()
  message(STATUS "xvfb-run not found: the window demo tests are skipped")
endif()
