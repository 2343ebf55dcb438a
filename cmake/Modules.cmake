# A folder under src/ is a module: one static library named after its path
# (src/document/time -> document_time) and one test program.
set(ZVP_SRC_DIR ${PROJECT_SOURCE_DIR}/src)

# zvp_module(<target> SOURCES <files> [DEPS <public deps>] [PRIVATE_DEPS <deps>])
function(zvp_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${ZVP_SRC_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

# zvp_tests(<module target> SOURCES <*_test.cpp> [DEPS <extra deps>])
# Tests find their fixtures through ZVP_TESTDATA (the module's testdata/ folder) and write
# generated media below ZVP_TEST_OUTPUT (inside the build folder).
function(zvp_tests name)
  if(NOT ZVP_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name}_test ${T_SOURCES})
  target_link_libraries(${name}_test PRIVATE ${name} ${T_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name}_test PRIVATE
    ZVP_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
    ZVP_TEST_OUTPUT="${CMAKE_CURRENT_BINARY_DIR}/test-output")
  add_test(NAME ${name} COMMAND ${name}_test)
endfunction()

# zvp_bench(<name> SOURCES <files> DEPS <modules>): bench/bench_<name>
function(zvp_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} benchmark::benchmark)
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# zvp_qt_tests(<module target> SOURCES <*_test.cpp> [DEPS <extra deps>])
# A test program of a Qt module: GoogleTest with the Qt Test helpers and a main that makes the
# QApplication, run on the offscreen platform. LeakSanitizer ignores only Qt's and fontconfig's
# allocations made once per process.
function(zvp_qt_tests name)
  if(NOT ZVP_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  add_executable(${name}_test ${T_SOURCES} ${ZVP_SRC_DIR}/ui/testing/qt_test_main.cpp)
  set_target_properties(${name}_test PROPERTIES AUTOMOC ON)
  target_link_libraries(${name}_test PRIVATE ${name} ${T_DEPS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
  target_compile_definitions(${name}_test PRIVATE
    ZVP_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
    ZVP_TEST_OUTPUT="${CMAKE_CURRENT_BINARY_DIR}/test-output")
  add_test(NAME ${name} COMMAND ${name}_test)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-qt.supp")
endfunction()
