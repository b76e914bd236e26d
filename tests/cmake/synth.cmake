# The committed sounds (and their catalogue) are exactly what the generator writes today.
add_test(NAME content/sounds_up_to_date
  COMMAND ${CMAKE_COMMAND} -DSYNTH=$<TARGET_FILE:redline_synth> -DOUT=${CMAKE_CURRENT_BINARY_DIR}/synth_check
          -DREF=${PROJECT_SOURCE_DIR}/content/sounds -P ${PROJECT_SOURCE_DIR}/tools/synth/check_sounds.cmake)
set_tests_properties(content/sounds_up_to_date PROPERTIES TIMEOUT 300)
