# Every C++ source is formatted as the checked-in .clang-format says; format with scripts/format.sh.
add_test(NAME style/format COMMAND ${PROJECT_SOURCE_DIR}/scripts/format.sh --check)
