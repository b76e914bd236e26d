# The economy, played: the autopilot rides each chain's levels in order from a fresh store, buying
# the cheapest bike or rider it can afford before each level (docs/economy.md). Every level is
# finished, and the purchases come at the pace the economy is set for.
add_test(NAME campaign/points COMMAND redline --headless --campaign --chain points)
set_tests_properties(campaign/points PROPERTIES TIMEOUT 300
  # A bike every three levels or so: bike 1 with the starting points, the fourth before the last levels.
  PASS_REGULAR_EXPRESSION
  "bought: bike 1 before level 1; bike 2 before level [2-5]; bike 3 before level [5-8]; bike 4 before level (8|9|10);"
  FAIL_REGULAR_EXPRESSION "failed|unfinished|not loaded")
add_test(NAME campaign/money COMMAND redline --headless --campaign --chain money)
set_tests_properties(campaign/money PROPERTIES TIMEOUT 300
  # The first purchase within the first few levels, then on as the level list grows.
  PASS_REGULAR_EXPRESSION "bought: bike 1 before level [1-4];"
  FAIL_REGULAR_EXPRESSION "failed|unfinished|not loaded")
