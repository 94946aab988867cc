# Helpers shared by every CMakeLists.txt of the tree.

# Adds every folder below ROOT (ROOT included) that holds a CMakeLists.txt,
# parents before children, so that a folder's CMakeLists.txt never has to list
# its sub-folders.
function(tunora_add_tree root)
  if(EXISTS ${root}/CMakeLists.txt)
    add_subdirectory(${root})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true ${root}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child})
      tunora_add_tree(${child})
    endif()
  endforeach()
endfunction()

# tunora_library(NAME [DEPS targets...])
# One static library from every .cpp/.h of the calling folder and its
# sub-folders. Headers are included as "folder/File.h" relative to src/.
function(tunora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tunora_test(NAME [DEPS targets...] [TIMEOUT seconds] [LABELS ...])
# One GoogleTest executable from every *.cpp of the calling folder, linked with
# the shared test support (its main() creates the QApplication only after the
# test list has been read).
function(tunora_test name)
  cmake_parse_arguments(ARG "X11" "TIMEOUT" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tunora_test_support GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Empty values vanish from the property list, so only set what is there.
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_X11)
    # Video in a window and pointer moves need a real X server (the test
    # command's Xvfb); every other test runs on the offscreen platform. They
    # share one screen, so they take turns: a full-screen player would cover
    # another test's window.
    list(APPEND props ENVIRONMENT "QT_QPA_PLATFORM=xcb" RESOURCE_LOCK x11_screen)
  endif()
  # Parameterised cases are named by their generator, without the raw value.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${props})
endfunction()

# tunora_benchmark(NAME [DEPS targets...])
function(tunora_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tunora_bench_support benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
