# Cross-build of the engine for 64-bit Windows with Debian's mingw-w64 (posix
# threads). Use with -DZOLV_ENGINE_ONLY=ON:
#   cmake -S . -B build/mingw -G Ninja -DCMAKE_BUILD_TYPE=Release \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZOLV_ENGINE_ONLY=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZOLV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZOLV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZOLV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZOLV_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZOLV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# nlohmann-json is header-only: use the host's headers, but without putting the
# host's /usr/include (glibc) on the cross compiler's include path.
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw-w64 CACHE PATH "" FORCE)
# The test driver runs Windows programs under wine when it is installed.
find_program(ZOLV_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(ZOLV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOLV_WINE})
endif()
