# The level content is generated: the committed files must be what the generator writes.
find_package(Python3 COMPONENTS Interpreter QUIET)
# Reads the source tree only: registered outside the sanitizer build (tests/CMakeLists.txt says why).
if(Python3_Interpreter_FOUND AND NOT REDLINE_SANITIZED)
  add_test(NAME level_gen_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/level_gen/level_gen.py --check)
endif()
# The level dresser holds the level files to the game's rules and dresses what they say.
if(Python3_Interpreter_FOUND AND NOT REDLINE_SANITIZED)
  add_test(NAME level_dresser_unit
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/level_dresser/test_level_dresser.py)
endif()
