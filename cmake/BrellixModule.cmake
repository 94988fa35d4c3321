# One static library per source folder: brellix_<folder>, built from every .cpp in it.
# Usage (in src/<folder>/CMakeLists.txt):
#   brellix_module(<folder> [DEPS <targets...>] [EXCLUDE <files...>])
# A folder without sources yet gives an interface library with the same name.
function(brellix_module folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  set(target brellix_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/src)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per test folder: test_<folder>, built from every .cpp in it,
# registered with CTest test by test so that `ctest -j` spreads them over all cores.
# Usage (in tests/<folder>/CMakeLists.txt):
#   brellix_test(<folder> [GUI] [DEPS <targets...>])
# GUI tests get a QApplication on the offscreen platform.
function(brellix_test folder)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE brellix_test_main_gui)
  else()
    target_link_libraries(${target} PRIVATE brellix_test_main)
  endif()
  target_link_libraries(${target} PRIVATE brellix_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BRELLIX_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()

# One benchmark program: brellix_bench(<name> SOURCES <files...> [DEPS <targets...>])
function(brellix_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PRIVATE brellix_test_support benchmark::benchmark ${ARG_DEPS})
endfunction()
