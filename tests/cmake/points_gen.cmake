# The points chain's scenes are generated; the committed files must match the generator.
find_package(Python3 COMPONENTS Interpreter QUIET)
# Reads the source tree only: registered outside the sanitizer build (tests/CMakeLists.txt says why).
if(Python3_Interpreter_FOUND AND NOT REDLINE_SANITIZED)
  add_test(NAME points_gen_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/points_gen/points_gen.py --check)
endif()
# The tour's level files are held to the level manager's table and to roads a bike can ride.
if(Python3_Interpreter_FOUND AND NOT REDLINE_SANITIZED)
  add_test(NAME points_levels_unit
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/level_dresser/test_points_levels.py)
endif()
