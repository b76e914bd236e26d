# Every C++ source is formatted as the checked-in .clang-format says; format with scripts/format.sh.
# Reads the source tree only: registered outside the sanitizer build (tests/CMakeLists.txt says why).
if(NOT REDLINE_SANITIZED)
  add_test(NAME style/format COMMAND ${PROJECT_SOURCE_DIR}/scripts/format.sh --check)
endif()
