# One static library per area; its sources are every .cpp directly in the
# area's folder (sub-folders add their own with tovra_area_sources).
function(tovra_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS ARG_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test program per area: every .cpp in the calling folder, with gtest_main.
function(tovra_test_program name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "DEPS;ALONE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TOVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TOVRA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_RESOURCE_LOCK)
    tovra_discover_tests(${name} ALONE ${ARG_ALONE} RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  else()
    tovra_discover_tests(${name} ALONE ${ARG_ALONE})
  endif()
endfunction()

# Every case of the gtest program `name` is a ctest of its own, so that they
# spread over the cores. ALONE names the cases (gtest filter patterns) that
# need the machine to themselves, such as one that starts a process named
# `farlow`, which the start-up guard of every program started meanwhile
# refuses: they run together as the one ctest `name`_alone, with nothing else
# beside it. SDL_DUMMY gives every case SDL's dummy video and audio drivers;
# RESOURCE_LOCK keeps the cases from running beside others holding that lock;
# COST is the cases' expected seconds, which orders a first run (one with no
# timings of an earlier run yet, as in CI) to start the long ones early.
function(tovra_discover_tests name)
  cmake_parse_arguments(ARG "SDL_DUMMY" "RESOURCE_LOCK;COST" "ALONE" ${ARGN})
  # The discovered cases take their properties as single values: the two
  # variables go through two properties rather than one list.
  set(props TIMEOUT 300)
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_COST)
    list(APPEND props COST ${ARG_COST})
  endif()
  if(ARG_SDL_DUMMY)
    list(APPEND props ENVIRONMENT SDL_VIDEODRIVER=dummy ENVIRONMENT_MODIFICATION SDL_AUDIODRIVER=set:dummy)
  endif()
  if(ARG_ALONE)
    list(JOIN ARG_ALONE ":" alone)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${alone}" PROPERTIES ${props})
    add_test(NAME ${name}_alone COMMAND ${name} --gtest_filter=${alone})
    set_tests_properties(${name}_alone PROPERTIES RUN_SERIAL ON ${props})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  endif()
endfunction()
