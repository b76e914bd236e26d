# The saved-progress tests (tests/unit/progress_faults_test.cpp) start the game and its test harness
# (tests/helpers/redline_harness.cpp: the game with a disk that can fill up) as child processes.
target_compile_definitions(unit_tests PRIVATE REDLINE_EXE="$<TARGET_FILE:redline>"
                                              REDLINE_HARNESS_EXE="$<TARGET_FILE:redline_harness>")
add_dependencies(unit_tests redline)
