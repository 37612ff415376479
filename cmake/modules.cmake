# hr_engine_module(<folder> [DEPS targets...]): the library engine_<folder> from every
# .cpp in engine/<folder>; headers are included as "engine/<folder>/x.hpp".
function(hr_engine_module folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/${folder}/*.cpp)
  add_library(engine_${folder} STATIC ${sources})
  target_include_directories(engine_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(engine_${folder} PUBLIC ${ARG_DEPS})
endfunction()

# hr_test_suite(<name> <folder> [LIBS targets...]): one GoogleTest program test_<name>
# from every *_test.cpp in tests/<folder>, registered with CTest.
function(hr_test_suite name folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  # Other .cpp files in the folder are the suite's own helpers.
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  list(REMOVE_ITEM helpers ${sources})
  add_executable(test_${name} ${sources} ${helpers})
  # g++ 12 at -O3 warns -Wrestrict inside std::string when a literal is added to a temporary
  # string ("v" + std::to_string(i)): a known false positive of that compiler (GCC bug
  # 105651), which the tests meet often and the Release build would fail on.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(test_${name} PRIVATE $<$<CONFIG:Release>:-Wno-restrict>)
  endif()
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest_main GTest::gmock)
  # The program under test is compiled in: a list of variables in ENVIRONMENT would be split
  # at its semicolons on the way through test discovery.
  target_compile_definitions(test_${name} PRIVATE HR_TEST_BIN_DIR="$<TARGET_FILE_DIR:hooprunner>"
                             HR_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Tests that only draw the pictures of docs/ run under `make docs`, not in the suite.
  gtest_discover_tests(test_${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                       TEST_FILTER "-DocsPicture*"
                       PROPERTIES ENVIRONMENT "HR_ASSETS=${CMAKE_SOURCE_DIR}/assets"
                       DISCOVERY_TIMEOUT 30)
endfunction()
