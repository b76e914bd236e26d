# Telemetry: a replay of the keyboard ride of level 0 writes one CSV row per frame, and the plot tool
# (Debian's Python with its matplotlib) draws the PNG page from it.
set(telemetry_data ${CMAKE_CURRENT_BINARY_DIR}/telemetry)
add_test(NAME telemetry/keyboard_level0_plot
  COMMAND sh -c "rm -rf '${telemetry_data}' && mkdir -p '${telemetry_data}' && \
'$<TARGET_FILE:redline>' --headless --scenario '${CMAKE_CURRENT_SOURCE_DIR}/scenarios/replay/keyboard_level0.auto' \
--data-dir '${telemetry_data}/data' >/dev/null 2>&1 && \
'$<TARGET_FILE:redline>' --headless --no-record --replay \"$(ls '${telemetry_data}'/data/replays/run-*-money-0.rlr)\" \
--verify --telemetry '${telemetry_data}/run.csv' && \
head -1 '${telemetry_data}/run.csv' && \
/usr/bin/python3 '${PROJECT_SOURCE_DIR}/tools/telemetry/telemetry_plot.py' '${telemetry_data}/run.csv' \
'${telemetry_data}/run.png' && test -s '${telemetry_data}/run.png' && echo png written")
set_tests_properties(telemetry/keyboard_level0_plot PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "verified: [^\n]*\ntime,speed,rpm,gear,throttle,brake,steer,lean,slip_front,slip_back,contact_front,contact_back,x,y,z,checkpoint\ntelemetry_plot: [0-9]+ frames, [1-9][0-9]* check points -> [^\n]*\npng written")
