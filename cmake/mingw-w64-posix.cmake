# Cross build for 64-bit Windows with mingw-w64's posix thread model, which
# Qt 6 needs for std::thread. The Windows kit (tools/build-windows-kit.sh) and
# `make windows` use it; the kit's qt.toolchain.cmake loads it from the kit.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PELVARO_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${PELVARO_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${PELVARO_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${PELVARO_MINGW_TRIPLE}-windres REQUIRED)

# Headers and libraries from the Windows sysroot and the kit; tools from the host.
get_filename_component(_pelvaro_kit_prefix "${CMAKE_CURRENT_LIST_DIR}/../qt" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${PELVARO_MINGW_TRIPLE} ${_pelvaro_kit_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
