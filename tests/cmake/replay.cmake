# Recorded runs from the command line: the keyboard ride of level 0 is recorded into the data folder
# by the automation runner, `--replay FILE --verify` replays it twice and every second matches; a
# damaged copy is refused with exit status 2. (Unit tests: tests/unit/replay_test.cpp.)
set(replay_data ${CMAKE_CURRENT_BINARY_DIR}/replay)

add_test(NAME replay/keyboard_level0_verifies
  COMMAND sh -c "rm -rf '${replay_data}/keys' && \
'$<TARGET_FILE:redline>' --headless --scenario '${CMAKE_CURRENT_SOURCE_DIR}/scenarios/replay/keyboard_level0.auto' \
--data-dir '${replay_data}/keys' 2>&1 && \
f=$(ls '${replay_data}/keys/replays/'run-*-money-0.rlr) && \
'$<TARGET_FILE:redline>' --headless --replay \"$f\" --verify --verify-times 2; echo \"exit status $?\"; \
head -c 100 \"$f\" > '${replay_data}/keys/cut.rlr'; \
'$<TARGET_FILE:redline>' --headless --replay '${replay_data}/keys/cut.rlr' --verify 2>&1; echo \"exit status $?\"")
set_tests_properties(replay/keyboard_level0_verifies PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "verified: [0-9]+ frames, 1[0-9] seconds match \\(money chain, level 0, player\\)[^\n]*\n[^\n]*verified: [^\n]*\nexit status 0\n.*cut.rlr is damaged[^\n]*\nexit status 2")
