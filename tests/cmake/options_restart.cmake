# The options survive a restart: tests/restart/options_set.auto chooses them in the panel, then a
# second process, on the same store, finds them applied and shown (tests/restart/options_kept.auto).
set(store ${CMAKE_CURRENT_BINARY_DIR}/restart/options)
add_test(NAME restart/options
  COMMAND sh -c "rm -rf '${store}' && mkdir -p '${store}' && \
'$<TARGET_FILE:redline>' --headless --scenario '${CMAKE_CURRENT_SOURCE_DIR}/restart/options_set.auto' --data-dir '${store}' && \
'$<TARGET_FILE:redline>' --headless --scenario '${CMAKE_CURRENT_SOURCE_DIR}/restart/options_kept.auto' --data-dir '${store}'")
set_tests_properties(restart/options PROPERTIES TIMEOUT 120)
