# The scene kit every content generator builds its files with: references, layout, --check, routes.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME scenekit_unit
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/scenekit/test_scenekit.py)
endif()
