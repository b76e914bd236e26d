# Every committed sound stays in the loudness band of its kind, and docs/sounds.md (with its
# spectrograms) says what the committed sounds are.
add_test(NAME content/sounds_loudness
  COMMAND redline_loudness check ${PROJECT_SOURCE_DIR}/content/sounds)
set_tests_properties(content/sounds_loudness PROPERTIES TIMEOUT 300)
add_test(NAME docs/sounds_up_to_date
  COMMAND ${CMAKE_COMMAND} -DLOUDNESS=$<TARGET_FILE:redline_loudness> -DSOUNDS=${PROJECT_SOURCE_DIR}/content/sounds
          -DDOCS=${PROJECT_SOURCE_DIR}/docs -DOUT=${CMAKE_CURRENT_BINARY_DIR}/sound_notes_check
          -P ${PROJECT_SOURCE_DIR}/tools/loudness/check_notes.cmake)
set_tests_properties(docs/sounds_up_to_date PROPERTIES TIMEOUT 300)

# The measure itself, against signals whose loudness is known.
add_executable(loudness_unit ${PROJECT_SOURCE_DIR}/tools/loudness/loudness_test.cpp)
target_link_libraries(loudness_unit PRIVATE redline_loudness_core GTest::gtest GTest::gtest_main redline_warnings)
target_include_directories(loudness_unit PRIVATE ${PROJECT_SOURCE_DIR}/tools/loudness)
gtest_discover_tests(loudness_unit TEST_PREFIX "loudness/" DISCOVERY_TIMEOUT 60)
