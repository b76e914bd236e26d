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

# A whole chain ridden in one session, as the demo rides it: each level is recorded after the levels
# before it, in the same physics world, and each recording replays alone in a new one. Every run must
# verify: what the earlier levels left in the world must not change how the next one rides.
foreach(chain points money)
  if(chain STREQUAL "points")
    set(runs 10)
  else()
    set(runs 20)
  endif()
  add_test(NAME replay/${chain}_chain_runs_verify
    COMMAND sh -c "rm -rf '${replay_data}/chain-${chain}' && \
'$<TARGET_FILE:redline>' --headless --autoplay --chain ${chain} --data-dir '${replay_data}/chain-${chain}' >/dev/null 2>&1; \
n=0; ok=0; for f in '${replay_data}/chain-${chain}/replays/'run-*.rlr; do n=$((n+1)); \
out=$('$<TARGET_FILE:redline>' --headless --replay \"$f\" --verify 2>&1); s=$?; echo \"$out\" | tail -n 1; \
[ $s -eq 0 ] && ok=$((ok+1)); done; \
echo \"$ok of $n runs verified\"")
  set_tests_properties(replay/${chain}_chain_runs_verify PROPERTIES TIMEOUT 300
    PASS_REGULAR_EXPRESSION "(^|\n)${runs} of ${runs} runs verified\n"
    FAIL_REGULAR_EXPRESSION "differs at second")
endforeach()
