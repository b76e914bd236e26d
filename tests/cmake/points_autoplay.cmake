# The points chain's autopilot rides the ten levels in order from a fresh store and finishes every
# one (the demo's exit status says so). The two fuel deliveries, levels 5 and 8, with their stop at
# the pump, are finished on every bike of the points roster.
add_test(NAME points_autoplay COMMAND redline --headless --autoplay --chain points)
set_tests_properties(points_autoplay PROPERTIES TIMEOUT 300)
foreach(bike RANGE 0 4)
  add_test(NAME points_autoplay/fuel_bike${bike}
           COMMAND redline --headless --autoplay --chain points --bike ${bike})
  set_tests_properties(points_autoplay/fuel_bike${bike} PROPERTIES TIMEOUT 300
    PASS_REGULAR_EXPRESSION
    "level 5 \\(fuel delivery\\) on bike ${bike}: complete.*level 8 \\(fuel delivery\\) on bike ${bike}: complete")
endforeach()
