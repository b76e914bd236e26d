# The prop templates and the look test scene are generated; the committed files must match.
find_package(Python3 COMPONENTS Interpreter QUIET)
# Reads the source tree only: registered outside the sanitizer build (tests/CMakeLists.txt says why).
if(Python3_Interpreter_FOUND AND NOT REDLINE_SANITIZED)
  add_test(NAME props_gen_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/props_gen/props_gen.py --check)
endif()
