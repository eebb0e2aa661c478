# The navigation alone, built for Node with its tests (scripts/web-nav-test.sh):
# bt_nav on the browser's Recast module, the little it needs, and GoogleTest
# from Debian's sources, so the web implementation answers the same tests as
# the desktop's without the rest of the web build.

set(BT_WEB ON)
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(bt_recast INTERFACE)
# glm from the Debian headers, through a folder of its own so the wasm build
# does not see the rest of /usr/include.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/include)
file(CREATE_LINK /usr/include/glm ${PROJECT_BINARY_DIR}/include/glm SYMBOLIC)
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_BINARY_DIR}/include
                                   INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${PROJECT_BINARY_DIR}/include)
# The preference store lives beside the data-file helpers the nav cache uses; it is never built here.
add_library(SQLite::SQLite3 INTERFACE IMPORTED)

set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# (It names its targets GTest::gtest, GTest::gtest_main and GTest::gmock itself.)

add_subdirectory(src/platform/log EXCLUDE_FROM_ALL)
add_subdirectory(src/platform/prefs EXCLUDE_FROM_ALL)
add_subdirectory(src/platform/nav EXCLUDE_FROM_ALL)

enable_testing()
# A GoogleTest program run by Node, as one CTest test.
function(bt_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main bt_warnings)
  set_target_properties(${name} PROPERTIES SUFFIX ".js")
  target_link_options(${name} PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/node-pre.js")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/node-pre.js)
  bt_nav_recast_module(${name} ${CMAKE_CURRENT_BINARY_DIR})
  add_test(NAME ${name} COMMAND node $<TARGET_FILE:${name}>)
endfunction()
add_subdirectory(tests/platform/nav)
