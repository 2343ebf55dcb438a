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

# The seconds the test run gives a test program before it stops it; `make test` passes its
# TEST_TIMEOUT. A GoogleTest program's watchdog prints its threads' stacks shortly before.
set(ZVP_TEST_TIMEOUT 600 CACHE STRING "Seconds the test run gives a test program before it stops it")

# zvp_test_results(<test name>): a GoogleTest program writes its results where `make test` reads
# them afterwards, to list every test that skipped and why (a green run shows what it did not run),
# and runs within the test run's time limit, which its watchdog reads.
function(zvp_test_results name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    "GTEST_OUTPUT=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml" "ZVP_TEST_TIMEOUT=${ZVP_TEST_TIMEOUT}")
  set_property(TEST ${name} PROPERTY TIMEOUT ${ZVP_TEST_TIMEOUT})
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
  target_link_libraries(${name}_test PRIVATE ${name} ${T_DEPS} platform_test_main GTest::gmock)
  target_compile_definitions(${name}_test PRIVATE
    ZVP_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
    ZVP_TEST_OUTPUT="${CMAKE_CURRENT_BINARY_DIR}/test-output")
  add_test(NAME ${name} COMMAND ${name}_test)
  zvp_test_results(${name})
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
# QApplication and the watchdog, run on the offscreen platform. LeakSanitizer ignores only Qt's and fontconfig's
# allocations made once per process.
function(zvp_qt_tests name)
  if(NOT ZVP_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  add_executable(${name}_test ${T_SOURCES} ${ZVP_SRC_DIR}/ui/testing/qt_test_main.cpp)
  set_target_properties(${name}_test PROPERTIES AUTOMOC ON)
  target_link_libraries(${name}_test PRIVATE ${name} ${T_DEPS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock
                        platform_test_watchdog)
  target_compile_definitions(${name}_test PRIVATE
    ZVP_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
    ZVP_TEST_OUTPUT="${CMAKE_CURRENT_BINARY_DIR}/test-output")
  add_test(NAME ${name} COMMAND ${name}_test)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions='${PROJECT_SOURCE_DIR}/cmake/lsan-qt.supp'")
  zvp_test_results(${name})
endfunction()

# zvp_gpu_test(<test name>): a test that draws on the graphics card runs on Mesa's software Vulkan
# device whatever card the machine has, with a runtime folder of its own (mode 0700, as the
# loader and the driver expect) and, through the build's validation setting, the validation layer.
# LeakSanitizer ignores only what the driver library keeps: the loader unloads the driver with
# its last instance, which would leave those allocations without a module name to match, so the
# test preloads it (and lets the sanitizer runtime come second in the library list).
set(ZVP_GPU_ICD /usr/share/vulkan/icd.d/lvp_icd.x86_64.json CACHE FILEPATH "Vulkan driver file the GPU tests use")
function(zvp_gpu_test name)
  if(NOT ZVP_TESTS)
    return()
  endif()
  set(runtime ${CMAKE_BINARY_DIR}/gpu-test-runtime)
  file(MAKE_DIRECTORY ${runtime})
  file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(environment "VK_DRIVER_FILES=${ZVP_GPU_ICD}" "XDG_RUNTIME_DIR=${runtime}")
  if(EXISTS ${ZVP_GPU_ICD})
    file(READ ${ZVP_GPU_ICD} icd)
    string(JSON driver_library ERROR_VARIABLE no_path GET "${icd}" ICD library_path)
    if(ZVP_SANITIZE AND NOT no_path)
      list(APPEND environment "LD_PRELOAD=${driver_library}" "ASAN_OPTIONS=verify_asan_link_order=0"
        "LSAN_OPTIONS=suppressions='${PROJECT_SOURCE_DIR}/cmake/lsan-gpu.supp'")
    endif()
  endif()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${environment})
endfunction()
