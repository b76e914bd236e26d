# The bike templates and the riding test track are generated; the committed files must match.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME content/bike_content_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/bikegen/bikegen.py --check)
endif()
