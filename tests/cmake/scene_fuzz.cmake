# Fuzz targets for the scene loader and the automation runner (tests/fuzz). With REDLINE_FUZZ (the
# "fuzz" preset, clang) they are libFuzzer programs and CTest runs each for a short while from seeds
# taken from the real content; otherwise a small driver runs every seed once, so the smoke test
# exists in every build.
set(_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
set(_scene_seeds ${PROJECT_SOURCE_DIR}/content/scenes ${PROJECT_SOURCE_DIR}/content/templates)
set(_auto_seeds ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/engine)
foreach(target scene_loader_fuzz automation_fuzz)
  add_executable(${target} ${_fuzz}/${target}.cpp)
  redline_link_all(${target})
  target_link_libraries(${target} PRIVATE redline_warnings)
  if(REDLINE_FUZZ)
    # libFuzzer only: the engine libraries are built without sanitizers, and address-sanitizing the
    # target alone mixes instrumented and plain copies of the same inline code.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${target} PRIVATE ${_fuzz}/fuzz_main.cpp)
  endif()
endforeach()
if(REDLINE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The shared warning set names GCC's -Wshadow=local, which clang does not know.
  target_compile_options(redline_warnings INTERFACE -Wno-unknown-warning-option)
endif()
if(REDLINE_FUZZ)
  # Coverage for the code under test: the loader and the runner are instrumented, and every program
  # that links the engine gets the coverage runtime (without libFuzzer's main).
  set_source_files_properties(
    ${PROJECT_SOURCE_DIR}/src/platform/scene/scene_parser.cpp ${PROJECT_SOURCE_DIR}/src/platform/scene/scene_loader.cpp
    ${PROJECT_SOURCE_DIR}/src/app/automation.cpp ${PROJECT_SOURCE_DIR}/src/app/automation_target.cpp
    ${PROJECT_SOURCE_DIR}/src/app/automation_expect.cpp ${PROJECT_SOURCE_DIR}/src/app/automation_values.cpp
    DIRECTORY ${PROJECT_SOURCE_DIR}/src PROPERTIES COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
  target_link_options(platform INTERFACE -fsanitize=fuzzer-no-link)
  # New inputs go to a scratch folder in the build tree; the seeds stay untouched.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fuzz_corpus/scene ${CMAKE_CURRENT_BINARY_DIR}/fuzz_corpus/automation)
  add_test(NAME fuzz/scene_loader COMMAND scene_loader_fuzz -max_total_time=20 -max_len=65536 -timeout=10
           ${CMAKE_CURRENT_BINARY_DIR}/fuzz_corpus/scene ${_scene_seeds})
  add_test(NAME fuzz/automation COMMAND automation_fuzz -max_total_time=20 -max_len=8192 -timeout=10
           ${CMAKE_CURRENT_BINARY_DIR}/fuzz_corpus/automation ${_auto_seeds})
else()
  add_test(NAME fuzz/scene_loader COMMAND scene_loader_fuzz ${_scene_seeds})
  add_test(NAME fuzz/automation COMMAND automation_fuzz ${_auto_seeds})
endif()
set_tests_properties(fuzz/scene_loader fuzz/automation PROPERTIES TIMEOUT 120)
