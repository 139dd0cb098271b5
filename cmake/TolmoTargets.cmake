# Conventions shared by every module, test suite, benchmark and fuzzer: one folder each, sources globbed,
# so adding a module touches no file outside its own folder.

function(tolmo_add_subdirectories parent)
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${parent}/*)
  foreach(dir IN LISTS dirs)
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# tolmo_module(NAME [DEPENDS targets...]): a static library of every .cpp in the folder, Views/ left out
# (views live in their own Qt target). Headers are included as "TolmoX/Header.h".
function(tolmo_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/Views/")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# tolmo_test_suite(NAME [VIEWS] [DEPENDS targets...]): one GoogleTest executable of every .cpp in the folder,
# leaving out sub-folders with a CMakeLists.txt of their own (helpers the suite builds beside it). VIEWS: a
# suite of widget tests, run inside one QApplication on the offscreen platform.
function(tolmo_test_suite name)
  cmake_parse_arguments(ARG "VIEWS" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(helper IN LISTS helpers)
    get_filename_component(helperDir ${helper} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${helperDir}/")
  endforeach()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} TolmoTestSupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TOLMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOLMO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/Data")
  if(ARG_VIEWS)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE TolmoViewTestSupport)
    set(environment ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 ${environment})
endfunction()

# tolmo_benchmark(NAME SOURCES... DEPENDS targets...)
function(tolmo_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} TolmoTestSupport benchmark::benchmark benchmark::benchmark_main)
endfunction()

# tolmo_fuzzer(NAME SOURCES... DEPENDS targets...): a libFuzzer target; its corpus seeds live in corpus/NAME.
function(tolmo_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
