# The bike templates and the riding test track are generated; the committed files must match.
find_package(Python3 COMPONENTS Interpreter QUIET)
# Reads the source tree only: registered outside the sanitizer build (tests/CMakeLists.txt says why).
if(Python3_Interpreter_FOUND AND NOT REDLINE_SANITIZED)
  add_test(NAME content/bike_content_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/bikegen/bikegen.py --check)
endif()
