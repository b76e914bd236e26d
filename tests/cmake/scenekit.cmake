# The scene kit every content generator builds its files with: references, layout, --check, routes.
find_package(Python3 COMPONENTS Interpreter QUIET)
# Reads the source tree only: registered outside the sanitizer build (tests/CMakeLists.txt says why).
if(Python3_Interpreter_FOUND AND NOT REDLINE_SANITIZED)
  add_test(NAME scenekit_unit
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/scenekit/test_scenekit.py)
endif()
