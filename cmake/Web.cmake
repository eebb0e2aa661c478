# The libraries of the web build: SDL2, SDL2_mixer, Bullet and SQLite built
# for wasm by scripts/web-deps.sh into BT_WEB_PREFIX, header-only libraries
# from a folder of their own, and the GL header shim in place of the loader.
# Each is an imported target under the name the native build finds, so the
# areas' CMakeLists do not tell the two builds apart.

set(BT_WEB_CACHE "$ENV{HOME}/.cache/burrowtide-web" CACHE PATH "Where scripts/web-deps.sh built the web libraries")
set(BT_WEB_PREFIX "${BT_WEB_CACHE}/prefix")
set(BT_WEB_INCLUDE "${BT_WEB_CACHE}/include")
foreach(lib SDL2 SDL2_mixer BulletDynamics BulletCollision LinearMath sqlite3)
  if(NOT EXISTS "${BT_WEB_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "lib${lib}.a is missing from ${BT_WEB_PREFIX}: run scripts/web-deps.sh")
  endif()
endforeach()

# One thread: no -pthread, so nothing needs shared memory; exceptions on,
# since the game catches a few (JSON, file system).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The web toolchain's coroutines are std::experimental's (platform/core/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(Threads::Threads INTERFACE IMPORTED)

function(bt_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${L_INCLUDES}")
  if(L_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${L_LIBS}")
  endif()
endfunction()

bt_web_library(SQLite::SQLite3 INCLUDES "${BT_WEB_PREFIX}/include" LIBS "${BT_WEB_PREFIX}/lib/libsqlite3.a")
bt_web_library(nlohmann_json::nlohmann_json INCLUDES "${BT_WEB_INCLUDE}")
bt_web_library(glm::glm INCLUDES "${BT_WEB_INCLUDE}")
add_library(bt_web_tinygltf STATIC ${PROJECT_SOURCE_DIR}/src/device/web/TinyGltfImpl.cpp)
target_include_directories(bt_web_tinygltf SYSTEM PUBLIC "${BT_WEB_INCLUDE}" "${BT_WEB_INCLUDE}/stb")
bt_web_library(TinyGLTF::TinyGLTF INCLUDES "${BT_WEB_INCLUDE};${BT_WEB_INCLUDE}/stb" LIBS bt_web_tinygltf)
set(STB_INCLUDE_DIR "${BT_WEB_INCLUDE}/stb")
bt_web_library(PkgConfig::BULLET INCLUDES "${BT_WEB_PREFIX}/include/bullet"
  LIBS "${BT_WEB_PREFIX}/lib/libBulletSoftBody.a;${BT_WEB_PREFIX}/lib/libBulletDynamics.a;${BT_WEB_PREFIX}/lib/libBulletCollision.a;${BT_WEB_PREFIX}/lib/libLinearMath.a")
bt_web_library(SDL2::SDL2 INCLUDES "${BT_WEB_PREFIX}/include/SDL2;${BT_WEB_PREFIX}/include"
  LIBS "${BT_WEB_PREFIX}/lib/libSDL2.a")
bt_web_library(SDL2_mixer::SDL2_mixer INCLUDES "${BT_WEB_PREFIX}/include/SDL2"
  LIBS "${BT_WEB_PREFIX}/lib/libSDL2_mixer.a;SDL2::SDL2")
bt_web_library(PkgConfig::EPOXY INCLUDES "${PROJECT_SOURCE_DIR}/src/device/web/include")
# No Detour library here: the navigation runs in the browser's Recast module
# (web/nav.js, loaded from recast/ beside the page).
add_library(bt_recast INTERFACE)

# The game as the page's script: index.js and index.wasm, the assets and the
# default fonts (at the paths the renderer knows) packed in index.data, and
# our own page beside them. The frame loop gives the browser its turn in the
# frame limiter's wait; only the functions on the way there are rewritten to
# be paused and resumed (cmake/web-asyncify.json), which keeps the rest of the
# game at full speed. Calls that may throw go through JS wrappers (invoke_*),
# so those count as calls that may pause.
function(bt_web_page target)
  set(font_dir /usr/share/fonts/truetype/dejavu)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    "SHELL:-s ASYNCIFY_ONLY=@${PROJECT_SOURCE_DIR}/cmake/web-asyncify.json"
    "SHELL:-s ASYNCIFY_IMPORTS=['emscripten_sleep','invoke_*']"
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
    "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','ccall']"
    -lidbfs.js
    "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/durable.js"
    "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/screen.js"
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${BT_ASSET_DIR}@/assets"
    "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
    "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${PROJECT_SOURCE_DIR}/web/durable.js ${PROJECT_SOURCE_DIR}/web/screen.js ${PROJECT_SOURCE_DIR}/web/pre.js
    ${PROJECT_SOURCE_DIR}/cmake/web-asyncify.json)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_BINARY_DIR}/index.html
    DEPENDS ${PROJECT_SOURCE_DIR}/web/index.html)
  add_custom_target(${target}_page DEPENDS ${PROJECT_BINARY_DIR}/index.html)
  add_dependencies(${target} ${target}_page)
  bt_nav_recast_module(${target} ${PROJECT_BINARY_DIR})
endfunction()
