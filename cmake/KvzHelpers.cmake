# kvz_library(<folder> SOURCES ... [LIBS ...]) -> static library kvz_<folder>
function(kvz_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(kvz_${folder} STATIC ${ARG_SOURCES})
  target_include_directories(kvz_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kvz_${folder} PUBLIC ${ARG_LIBS})
endfunction()

# kvz_test(<folder> SOURCES ... [LIBS ...]) -> test_<folder>, registered as test_<folder>.*
function(kvz_test folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(test_${folder} ${ARG_SOURCES})
  target_link_libraries(test_${folder} PRIVATE kvz_testmain ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(test_${folder} PRIVATE
    KVZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KVZ_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output")
  # PRE_TEST: widget tests cannot be listed at build time without a display.
  gtest_discover_tests(test_${folder} TEST_PREFIX "test_${folder}." DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kvz_bench(<folder> SOURCES ... [LIBS ...]) -> bench_<folder>, with the shared main() of
# bench/support (the application on its stack, fixtures torn down before it)
function(kvz_bench folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${folder} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/support/bench_main.cpp)
  target_include_directories(bench_${folder} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(bench_${folder} PRIVATE KVZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(bench_${folder} PRIVATE ${ARG_LIBS} kvz_engine Qt6::Widgets
    benchmark::benchmark)
endfunction()
