find_package(GTest REQUIRED)
include(GoogleTest)

# orvane_test(<name> SOURCES <files...> DEPENDS <targets...>)
# One GoogleTest program per tested folder. Its main (tests/support/test_main.cpp) points the data
# and temporary folders beside the program and runs Qt offscreen.
function(orvane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPENDS} GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ORVANE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ORVANE_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
