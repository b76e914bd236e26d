# docs/components.md is generated from the built program's type list and the content; the committed
# page must be what the generator writes, and the generator's own reading of content is checked on a
# small tree of its own.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME components_index_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/components_index/components_index.py
                   --check $<TARGET_FILE:redline>)
  # The generator's own test reads no program: once, outside the sanitizer build (tests/CMakeLists.txt).
  if(NOT REDLINE_SANITIZED)
    add_test(NAME components_index_generator
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/components_index/components_index_test.py)
  endif()
endif()
