# The automation runner's failure reports: a file meant to fail must exit non-zero and print each
# expected "FILE:LINE: expected ..., got ..." and "FILE:LINE: error: ..." line.
set(_selftest ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/engine/selftest)
add_test(NAME automation/failure_reports
  COMMAND ${CMAKE_COMMAND} -DREDLINE=$<TARGET_FILE:redline> -DFILE=${_selftest}/reports.fail
          -DEXPECTED=${_selftest}/reports.expected -P ${_selftest}/check.cmake)
set_tests_properties(automation/failure_reports PROPERTIES TIMEOUT 60)
# A file that cannot be read fails the run.
add_test(NAME automation/missing_file COMMAND redline --headless --scenario ${_selftest}/no-such-file.auto)
set_tests_properties(automation/missing_file PROPERTIES WILL_FAIL TRUE TIMEOUT 60)
