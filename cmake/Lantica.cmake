# Helpers shared by every library, test and benchmark of the project.

set(LANTICA_WARNINGS -Wall -Wextra)

# The folders of src/, bottom-up: each library depends only on those before
# it. tests/ and bench/ mirror the same folders. The engine folders build
# without Qt; the engine's components sit on the dataset layer.
set(LANTICA_ENGINE_FOLDERS base tables/storage tables/cursor/expressions tables/cursor)
set(LANTICA_QT_FOLDERS
  platform/system platform/ui platform/net platform/ipc platform/data tables/components
  platform/archive
  platform/office platform/richtext platform/spell platform/image
  platform/report platform/pdf platform/sheet platform/scan platform/orgchart platform/cad
  common practice calc compose contracts imports app)

# Adds every listed sub-folder (relative to the current one) that has its own
# CMakeLists.txt, in the order given: libraries are listed bottom-up.
# LANTICA_ONLY (a list of folders) restricts the build to those folders, for
# working on a few libraries while others are half-written.
function(lantica_add_folders)
  foreach(folder IN LISTS ARGN)
    if(LANTICA_ONLY AND NOT folder IN_LIST LANTICA_ONLY)
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()

# True when every listed source exists: a library whose folder is still being
# written is left out with a warning instead of breaking the whole configure.
function(lantica_sources_exist result)
  foreach(src IN LISTS ARGN)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}: missing ${src}, target left out")
      set(${result} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# lantica_library(<name> [QT] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose public headers are included as "folder/unit.h"
# from src/. QT turns on moc, uic and rcc for it.
function(lantica_library name)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_SOURCES)
    # A folder whose sources are collected by pattern and still empty.
    return()
  endif()
  lantica_sources_exist(ok ${A_SOURCES})
  if(NOT ok)
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${LANTICA_WARNINGS})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  endif()
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  if(A_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_DEPS})
  endif()
endfunction()

# lantica_test(<name> [QT] SOURCES ... DEPS ...)
# One GoogleTest executable per library. QT gives it a main that creates a
# QApplication on the offscreen platform; otherwise gtest's own main is used.
# Fixtures are found through LANTICA_TEST_DATA (tests/data) and
# LANTICA_SAMPLES (the shared samples folder beside the checkout).
function(lantica_test name)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    return()
  endif()
  lantica_sources_exist(ok ${A_SOURCES})
  if(NOT ok)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${LANTICA_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    LANTICA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    LANTICA_SAMPLES="${PROJECT_SOURCE_DIR}/../shared/samples"
    LANTICA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LANTICA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE lantica_test_main_qt ${A_DEPS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${A_DEPS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()

# lantica_samples_check(<test target> <gtest filter>): the tests of the
# filter read the shared samples; without them they must fail naming the
# missing folder, never crash.
function(lantica_samples_check target filter)
  if(NOT TARGET ${target})
    return()
  endif()
  add_test(NAME ${target}_without_samples
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DFILTER=${filter}
            -P ${PROJECT_SOURCE_DIR}/cmake/missing_samples.cmake)
endfunction()

# lantica_bench(<name> SOURCES ... DEPS ...)
function(lantica_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${LANTICA_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    LANTICA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    LANTICA_SAMPLES="${PROJECT_SOURCE_DIR}/../shared/samples")
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_DEPS})
endfunction()

# lantica_fuzz(<name> SOURCES ... DEPS ...): a libFuzzer target (fuzz preset).
function(lantica_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT LANTICA_BUILD_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  # The libraries are instrumented by the preset's flags; only the target
  # itself links libFuzzer's main.
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY LANTICA_FUZZ_TARGETS ${name})
endfunction()
