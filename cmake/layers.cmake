# Helpers that turn a folder into a library, a test program or a benchmark.

# Parsing these headers is most of the time that a small source file takes to compile.
set(LVRX_COMMON_HEADERS
    <algorithm> <atomic> <chrono> <condition_variable> <filesystem> <fstream> <functional> <map>
    <memory> <mutex> <optional> <set> <span> <sstream> <string> <thread> <unordered_map> <vector>
    <json/json.h>)

# A target that exists only to be the source of a precompiled header.
function(lvrx_header_cache name)
  file(CONFIGURE OUTPUT ${name}.cpp CONTENT "")
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE deps::jsoncpp)
  target_precompile_headers(${name} PRIVATE ${LVRX_COMMON_HEADERS} ${ARGN})
endfunction()

function(lvrx_use_header_cache target cache)
  target_link_libraries(${target} PRIVATE deps::jsoncpp)
  target_precompile_headers(${target} REUSE_FROM ${cache})
endfunction()

# lvrx_layer(NAME FOLDERS pattern... USES target...)
# A static library lvrx_NAME of the .cpp and .proto files in the given folders.
function(lvrx_layer name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;USES" ${ARGN})
  set(target lvrx_${name})
  list(TRANSFORM ARG_FOLDERS APPEND "/*.cpp" OUTPUT_VARIABLE source_patterns)
  list(TRANSFORM ARG_FOLDERS APPEND "/*.proto" OUTPUT_VARIABLE schema_patterns)
  file(GLOB sources CONFIGURE_DEPENDS ${source_patterns})
  file(GLOB schemas CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${schema_patterns})

  foreach(schema IN LISTS schemas)
    string(REGEX REPLACE "proto$" "pb" stem ${CMAKE_CURRENT_BINARY_DIR}/${schema})
    add_custom_command(
      OUTPUT ${stem}.cc ${stem}.h
      COMMAND ${PROTOC} -I. --cpp_out=${CMAKE_CURRENT_BINARY_DIR} ${schema}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      DEPENDS ${schema})
    list(APPEND sources ${stem}.cc)
    set_property(GLOBAL APPEND PROPERTY LVRX_SCHEMA_HEADERS ${stem}.h)
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources})
    lvrx_use_header_cache(${target} engine_headers)
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(${target} SYSTEM ${scope} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${target} ${scope} ${ARG_USES})
endfunction()

# lvrx_test(NAME FOLDERS pattern... USES target...)
# A GoogleTest program NAME_test of the .cpp files in the given folders. CTest runs each case in a
# process of its own, so the engine's process-wide objects start afresh.
function(lvrx_test name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;USES" ${ARGN})
  list(TRANSFORM ARG_FOLDERS APPEND "/*.cpp")
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_FOLDERS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_test ${sources})
  lvrx_use_header_cache(${name}_test test_headers)
  target_link_libraries(${name}_test PRIVATE test_support ${ARG_USES} GTest::gmock_main)
  # A sanitizer's report counts even when it comes from a child whose exit status is not seen.
  gtest_discover_tests(${name}_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name}
                                  FAIL_REGULAR_EXPRESSION "SUMMARY: .*Sanitizer|: runtime error: ")
endfunction()
