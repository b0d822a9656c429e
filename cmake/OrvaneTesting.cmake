find_package(GTest REQUIRED)
include(GoogleTest)

# orvane_test(<name> SOURCES <files...> DEPENDS <targets...>)
# One GoogleTest program per tested folder. Each test gets private data and temporary folders
# under the build tree, and Qt runs offscreen.
function(orvane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORVANE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ORVANE_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_DATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}.data;ORVANE_TEMP_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp"
      TIMEOUT 300)
endfunction()
