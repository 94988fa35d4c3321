# One static library per source folder: brellix_<folder>, built from every .cpp in it.
#
# Usage (in src/<folder>/CMakeLists.txt):
#   brellix_module(<folder> [DEPS <targets...>] [EXCLUDE <files...>] [WIDGETS_DEPS <targets...>])
# A folder without sources yet gives an interface library with the same name.
#
# GUI folders are two libraries:
# - brellix_<folder>: the logic (state, geometry, formatting, the view's model).
#   No QWidget, no QApplication: it links no Qt GUI module and is tested without
#   a GUI application (tests/<folder>/, brellix_test(<folder> ...)).
# - brellix_<folder>_widgets: the thin widgets that paint the logic's state and
#   forward input to it, from src/<folder>/widgets/*.cpp, included as
#   "<folder>/widgets/<name>.h". Made when that subfolder exists; it links the
#   folder's logic library, Qt6::Widgets, the widgets library of platform and
#   WIDGETS_DEPS (typically the widgets libraries of lower folders). Tested in
#   tests/<folder>/widgets/ with brellix_test(<folder>_widgets GUI ...).
# Example: src/view/CMakeLists.txt
#   brellix_module(view DEPS brellix_analysis brellix_raster WIDGETS_DEPS brellix_raster)
# gives brellix_view (overview geometry, tile cache keys, scales: no Qt widgets)
# and brellix_view_widgets (src/view/widgets/overview_widget.cpp, ...).
#
# Which folder may include which is one table: cmake/BrellixLayers.cmake, checked
# by the test include_layering.
set(BRELLIX_WARNINGS -Wall -Wextra -Wshadow)
include(BrellixGlob)

function(brellix_library target folder_dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  brellix_glob_folder(folder_pattern "${folder_dir}")
  file(GLOB sources CONFIGURE_DEPENDS "${folder_pattern}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${folder_dir}/${excluded})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/src)
    target_compile_options(${target} PRIVATE ${BRELLIX_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(brellix_module folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;WIDGETS_DEPS" ${ARGN})
  brellix_library(brellix_${folder} ${CMAKE_CURRENT_SOURCE_DIR} DEPS ${ARG_DEPS} EXCLUDE ${ARG_EXCLUDE})
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/widgets)
    if(folder STREQUAL "platform")
      # The bottom layer's part of the GUI plumbing (timers, queued wake-ups) needs
      # only Qt's event loop, never a widget.
      set(widget_deps brellix_${folder} Qt6::Core ${ARG_WIDGETS_DEPS})
    else()
      set(widget_deps brellix_${folder} Qt6::Widgets brellix_platform_widgets ${ARG_WIDGETS_DEPS})
    endif()
    brellix_library(brellix_${folder}_widgets ${CMAKE_CURRENT_SOURCE_DIR}/widgets DEPS ${widget_deps})
  endif()
endfunction()

# One test program per test folder: test_<folder>, built from every .cpp in it,
# registered with CTest test by test so that `ctest -j` spreads them over all cores.
# Usage (in tests/<folder>/CMakeLists.txt):
#   brellix_test(<folder> [GUI] [DEPS <targets...>])
# GUI tests get a QApplication on the offscreen platform.
function(brellix_test folder)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  brellix_glob_folder(folder_pattern "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB sources CONFIGURE_DEPENDS "${folder_pattern}/*.cpp")
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${BRELLIX_WARNINGS})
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
  target_compile_options(${name} PRIVATE ${BRELLIX_WARNINGS})
  target_link_libraries(${name} PRIVATE brellix_test_support benchmark::benchmark ${ARG_DEPS})
endfunction()
