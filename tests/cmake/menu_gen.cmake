# The menu scenes are generated; the committed files must match the generator.
find_package(Python3 COMPONENTS Interpreter)
# Reads the source tree only: registered outside the sanitizer build (tests/CMakeLists.txt says why).
if(Python3_FOUND AND NOT REDLINE_SANITIZED)
  add_test(NAME menu_gen_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/menu_gen/menu_gen.py --check)
endif()
