# The window's program cache end to end under a virtual X display (tests/cmake/program_cache.sh).
# Skipped where xvfb-run is missing.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME window/program_cache
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/cmake/program_cache.sh $<TARGET_FILE:redline> ${XVFB_RUN}
            ${CMAKE_CURRENT_BINARY_DIR}/program_cache)
  set_tests_properties(window/program_cache PROPERTIES TIMEOUT 180 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
else()
  message(STATUS "xvfb-run not found: the program cache test is skipped")
endif()
