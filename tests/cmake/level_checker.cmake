# The level checker, `redline --check-levels` (docs/levels.md).
#
# Level files: each scene under tests/levels/ is a small level of its own with one fault, or none.
# The checker must pass the good ones and fail each faulty one with exactly its fault: the table
# counts the level's problems, the failure line names the level and the reason, and the exit
# status says so. One case a line: file, problems counted, exit status, the failure line (a
# regular expression; empty for a level that passes).
set(level_files ${CMAKE_CURRENT_SOURCE_DIR}/levels)
set(level_checker_cases
  "good|ok|0|"
  "narrow_ground_with_barriers|ok|0|"
  "gap_in_route|1 problem|1|gap_in_route level 0: the route has a gap of 200.0 m between its points 2 and 3"
  "check_point_off_route|1 problem|1|check_point_off_route level 0: check point CheckPoint2 is 22.0 m off the route"
  "missing_arrow|1 problem|1|missing_arrow level 0: no road-map arrow for check point CheckPoint2"
  "arrows_out_of_order|1 problem|1|arrows_out_of_order level 0: road-map arrow Arrow1 stands at check point CheckPoint1, out of order"
  "no_route|1 problem|1|no_route level 0: no LevelRoute on Levels/Level0"
  "check_points_out_of_order|1 problem|1|check_points_out_of_order level 0: check point CheckPoint2 [(]120.0 m along the route[)] comes before check point CheckPoint1"
  "trigger_in_solid|1 problem|1|trigger_in_solid level 0: trigger volume Coin at [(]30.0, 1.2, 200.0[)] sits inside the solid Building"
  "no_ground|1 problem|1|no_ground level 0: no ground under the route from 255.0 m to 400.0 m along it"
  "road_blocked|1 problem|1|road_blocked level 0: the route runs into the solid Wall at 300.0 m along it"
  "narrow_ground|2 problems|1|narrow_ground level 0: no ground or barrier within 8.0 m left of the route from 0.0 m to 400.0 m"
  "start_past_check_point|2 problems|1|start_past_check_point level 0: the start Start0 faces 180 degrees away from the road"
)
foreach(case ${level_checker_cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 count)
  list(GET fields 2 status)
  list(LENGTH fields n)
  set(line "")
  if(n GREATER 3)
    list(GET fields 3 line)
  endif()
  if(NOT line STREQUAL "")
    set(expected "${name} +0 +- +${count} .*\nfailures:\n(.*\n)?${line}.*1 level checked: 0 passed, 1 failed.*exit status ${status}")
  else()
    set(expected "${name} +0 +- +${count} .*1 level checked: 1 passed, 0 failed.*exit status ${status}")
  endif()
  add_test(NAME level_checker/${name}
    COMMAND sh -c "'$<TARGET_FILE:redline>' --check-levels --level-file '${level_files}/${name}.json'; echo \"exit status $?\"")
  set_tests_properties(level_checker/${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}" TIMEOUT 60)
endforeach()

# A level file of the points chain's shape: ten levels over three mission groups. Its guide arrow's
# second target stands at the pump instead of the drop: the two fuel deliveries fail, no other level.
add_test(NAME level_checker/points_guide_misplaced
  COMMAND sh -c "'$<TARGET_FILE:redline>' --check-levels --level-file '${level_files}/points_guide_misplaced.json'; \
echo \"exit status $?\"")
set_tests_properties(level_checker/points_guide_misplaced PROPERTIES TIMEOUT 60 PASS_REGULAR_EXPRESSION
  "points_guide_misplaced level 5: guide-arrow target Target.1. stands at pump stop Parkingpoint, which guide-arrow \
target Target.0. already guides to\npoints_guide_misplaced level 5: no guide-arrow target for fuel drop \
PetrolDroppingPoint\npoints_guide_misplaced level 8: .*10 levels checked: 8 passed, 2 failed.*exit status 1")

# The command line: --check-levels implies --headless; an unknown set and a level no chain has are
# refused with status 2; --level without --check-levels is refused too.
add_test(NAME level_checker/refusals
  COMMAND sh -c "'$<TARGET_FILE:redline>' --check-levels --chain nosuch 2>&1; echo \"exit status $?\"; \
'$<TARGET_FILE:redline>' --check-levels --level 25 2>&1; echo \"exit status $?\"; \
'$<TARGET_FILE:redline>' --level-file '${level_files}/good.json' 2>&1; echo \"exit status $?\"")
set_tests_properties(level_checker/refusals PROPERTIES TIMEOUT 60 PASS_REGULAR_EXPRESSION
  "no scene set \"nosuch\"\nexit status 2\n.*no chain checked has a level 25\nexit status 2\n.*goes with --check-levels\nexit status 2")

# One built level of the money chain, ridden on every bike by each rider profile: the rides run and
# fill a row per profile, and the rule of each profile is printed under the table.
set(_four_times "[0-9]+[.][0-9] s +[0-9]+[.][0-9] s +[0-9]+[.][0-9] s +[0-9]+[.][0-9] s *")
add_test(NAME level_checker/money_level_rides
  COMMAND sh -c "'$<TARGET_FILE:redline>' --check-levels --chain money --level 0; echo \"exit status $?\"")
set_tests_properties(level_checker/money_level_rides PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "money +0 +smooth +ok +${_four_times}\nmoney +0 +keyboard +ok +${_four_times}\nrider smooth: [^\n]*15% of the \
level's time left\nrider keyboard: [^\n]*5% of the level's time left\n.*8 rides recorded and replayed twice, second by second.* 8 rides[^\n]*wall time.*exit status 0")

# Every level of both chains, as built and ridden on every bike: what CI runs. Any level that fails
# a check, or whose ride on bike 0 does not finish in time, fails the run.
# Thirty levels, every bike, two riders and two replays of each ride take minutes in the release
# build and far longer in the sanitizer build (a debug build): there the checker's code is exercised
# by the one-level ride above and the fixtures, and the release run of the same test command rides
# every level.
if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  add_test(NAME level_checker/all_levels COMMAND redline --check-levels)
  set_tests_properties(level_checker/all_levels PROPERTIES TIMEOUT 600 LABELS levels)
endif()
