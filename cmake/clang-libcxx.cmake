# The game and its tests with clang and LLVM's C++ library (libc++), the pair Android's NDK builds with:
# Debian's clang-19 and libc++-19-dev stand in for it on the desktop. The C++ libraries whose interface
# carries standard-library types (Bullet, Recast/Detour, fmt and spdlog, GoogleTest, Dear ImGui) and
# SDL_mixer (Debian's links C++ decoders) are rebuilt from Debian's sources with the same pair into
# build/libcxx-deps/prefix by scripts/build-deps (scripts/test-libcxx runs it); the C libraries and the
# header-only ones are the system's. Nothing links libstdc++.
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-stdlib=libc++")
endforeach()
set(TA_LIBCXX_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/libcxx-deps/prefix")
get_filename_component(TA_LIBCXX_DEPS "${TA_LIBCXX_DEPS}" ABSOLUTE)
if(EXISTS "${TA_LIBCXX_DEPS}/lib")
  list(PREPEND CMAKE_PREFIX_PATH "${TA_LIBCXX_DEPS}")
  # The prefix's .pc files before the system's (whose C libraries are used as they are).
  set(ENV{PKG_CONFIG_PATH} "${TA_LIBCXX_DEPS}/lib/pkgconfig:${TA_LIBCXX_DEPS}/share/pkgconfig")
endif()
