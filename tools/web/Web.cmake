# The browser build's libraries and page, included by the top-level CMakeLists.txt under
# Emscripten (tools/web/build-game configures it). NC_WEB_PREFIX is the prefix tools/web/build-deps
# made; the libraries are static and built with threads, as the game is.
if(NOT NC_WEB_PREFIX)
  message(FATAL_ERROR "NC_WEB_PREFIX is not set: configure the browser build with tools/web/build-game")
endif()
list(APPEND CMAKE_PREFIX_PATH ${NC_WEB_PREFIX})
list(APPEND CMAKE_FIND_ROOT_PATH ${NC_WEB_PREFIX})
# Emscripten's own SDL2 (a port it would download) is not the one we built.
set(SDL2_DIR ${NC_WEB_PREFIX}/lib/cmake/SDL2)
set(ENV{PKG_CONFIG_LIBDIR} ${NC_WEB_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Static libraries bring the libraries they use (libsndfile's codecs, FFmpeg's parts).
set(PKG_CONFIG_ARGN --static)

# Every object is compiled with threads (shared memory) and C++ exceptions, as the libraries are.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)
# libc++ 19 still counts std::jthread and std::stop_token as experimental.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexperimental-library>)
add_link_options(-fexperimental-library)
# The programs link the engine and the game whole (their components register themselves);
# CMake knows no whole-archive feature for Emscripten's linker, which has GNU ld's options.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
# The module folders name the headers of stb and Recast by their place on a Debian system.
include_directories(SYSTEM ${NC_WEB_PREFIX}/include/stb ${NC_WEB_PREFIX}/include/recastnavigation)
link_directories(${NC_WEB_PREFIX}/lib)

# The browser's context is always OpenGL ES 3.0 (WebGL 2); the renderer's three libepoxy queries
# are answered by tools/web/include/epoxy/gl.h.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY SYSTEM INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)

# OpenAL-soft, linked by path: -lopenal would take Emscripten's own, which has no EFX and no
# loopback device. It plays through SDL2's audio.
set(OPENAL_INCLUDE_DIR ${NC_WEB_PREFIX}/include CACHE PATH "")
set(OPENAL_LIBRARY ${NC_WEB_PREFIX}/lib/libopenal.a CACHE FILEPATH "")
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
target_include_directories(OpenAL::OpenAL SYSTEM INTERFACE ${NC_WEB_PREFIX}/include ${NC_WEB_PREFIX}/include/AL)
target_link_libraries(OpenAL::OpenAL INTERFACE ${OPENAL_LIBRARY} SDL2::SDL2-static)

# nc_web_page(TARGET): the program as a page: TARGET.js, .wasm and .data (the content) beside
# tools/web/TARGET.html, which loads them.
function(nc_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX .js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/pre.js)
  get_target_property(folder ${target} BINARY_DIR)
  configure_file(${CMAKE_SOURCE_DIR}/tools/web/${target}.html ${folder}/${target}.html COPYONLY)
  target_link_options(${target} PRIVATE
    --pre-js ${CMAKE_SOURCE_DIR}/tools/web/pre.js
    --preload-file ${CMAKE_SOURCE_DIR}/content@/content
    -lidbfs.js
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
    -sSTACK_SIZE=4194304 -sDEFAULT_PTHREAD_STACK_SIZE=2097152
    # Texture decoding and loads start threads while the main thread waits on them: the workers
    # must exist before, since a new one starts only when the main thread yields.
    -sPTHREAD_POOL_SIZE=16
    -sEXPORTED_RUNTIME_METHODS=FS,callMain
    # What SDL2's browser backends call from their JavaScript (Emscripten's own SDL2 port adds them).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall"
    -sENVIRONMENT=web,worker)
endfunction()
