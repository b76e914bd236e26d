# `redline --level N`: straight into a level through its normal start, headless with a scenario
# (tests/launch/*.auto, run with the options they name), headless for a number of frames, and the
# refusals: a level the chain does not have, a set without levels, --level beside --scene.
set(launch_dir ${CMAKE_CURRENT_SOURCE_DIR}/launch)
set(launch_data ${CMAKE_CURRENT_BINARY_DIR}/launch)

add_test(NAME launch/level_money
  COMMAND redline --headless --chain money --level 2 --scenario ${launch_dir}/level_money.auto)
add_test(NAME launch/level_points
  COMMAND redline --headless --chain points --level 5 --scenario ${launch_dir}/level_points.auto)

add_test(NAME launch/level_frames
  COMMAND sh -c "rm -rf '${launch_data}/frames' && '$<TARGET_FILE:redline>' --headless --chain money --level 1 \
--frames 150 --data-dir '${launch_data}/frames'")
set_tests_properties(launch/level_frames PROPERTIES PASS_REGULAR_EXPRESSION "150 frames of \"GamePlay\" \\(set money\\)")

add_test(NAME launch/level_refused
  COMMAND sh -c "rm -rf '${launch_data}/refused' && \
'$<TARGET_FILE:redline>' --headless --chain points --level 11 --frames 1 --data-dir '${launch_data}/refused' 2>&1; \
echo \"exit status $?\"; \
'$<TARGET_FILE:redline>' --headless --chain test --level 1 --frames 1 --data-dir '${launch_data}/refused' 2>&1; \
echo \"exit status $?\"; \
'$<TARGET_FILE:redline>' --headless --chain money --level 1 --scene MainMenu 2>&1; echo \"exit status $?\"")
set_tests_properties(launch/level_refused PROPERTIES PASS_REGULAR_EXPRESSION
  "levels are 1 to 10; there is no level 11\nexit status 2\n.*has no levels.*\nexit status 2\n.*excludes --level.*exit status [1-9]")
set_tests_properties(launch/level_money launch/level_points launch/level_frames launch/level_refused
  PROPERTIES TIMEOUT 120)
