# CMake toolchain of the browser version: Emscripten's, plus the libraries web/libs.sh built
# (-DARROWDASH_WEB_PREFIX=...) and the headers that emscripten's libc++ lacks (toolchain/include).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ARROWDASH_WEB_PREFIX)
if(ARROWDASH_WEB_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${ARROWDASH_WEB_PREFIX}")
endif()
# Through the STANDARD_* variables, which a -DCMAKE_CXX_FLAGS=... does not replace.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/include")
# libc++ 13 marks its experimental coroutines deprecated; the shim re-exports them on purpose.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -Wno-deprecated-experimental-coroutine")
# -sUSE_SDL=0: emscripten otherwise links its own JS SDL1 beside our SDL2. SDL2's audio calls two JS
# helpers that only emscripten's SDL2 port would add (a file, since a '$' in a link option arrives doubled).
set(CMAKE_C_STANDARD_LIBRARIES
    "-fexceptions -sUSE_SDL=0 -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/sdl2-js-deps.txt")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}")
