# Layering: includes run from the program to the game to the engine, never back, and never between the
# money and points chains (tools/check_includes/check_includes.py, which tests itself first); and a
# game or program file that includes a backend header does not compile (backend_fence.py, which
# compiles probes with the flags the build gives real files).
find_package(Python3 COMPONENTS Interpreter QUIET)
# They read sources and compile probes that include headers, never our code: registered outside the
# sanitizer build (tests/CMakeLists.txt says why).
if(Python3_Interpreter_FOUND AND NOT REDLINE_SANITIZED)
  add_test(NAME includes/checker_self_test
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_includes/check_includes.py --self-test)
  add_test(NAME includes/layers
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_includes/check_includes.py)
  add_test(NAME includes/backend_fence
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_includes/backend_fence.py
                   ${CMAKE_BINARY_DIR}/compile_commands.json)
endif()
