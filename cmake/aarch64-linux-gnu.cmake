# Cross-builds the game and its tests for 64-bit ARM (what every Android phone runs) with Debian's
# cross compiler and the arm64 libraries of a multiarch install (dpkg --add-architecture arm64; the
# :arm64 -dev packages scripts/test-arm64 installs). The binaries run here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch: libraries in /usr/lib/aarch64-linux-gnu, headers shared in /usr/include.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Bullet and Recast/Detour rebuilt from Debian's own sources with the game's floating-point rules
# (scripts/test-arm64 makes them): Debian's arm64 builds contract multiply-adds, so a run would come
# out differently on ARM than on x86-64. Found before the system's copies; the binaries keep their path.
set(TA_ARM64_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/arm64-deps/prefix")
get_filename_component(TA_ARM64_DEPS "${TA_ARM64_DEPS}" ABSOLUTE)
set(TA_ARM64_PKGCONFIG "")
if(EXISTS "${TA_ARM64_DEPS}/lib")
  list(PREPEND CMAKE_PREFIX_PATH "${TA_ARM64_DEPS}")
  set(TA_ARM64_PKGCONFIG "${TA_ARM64_DEPS}/lib/pkgconfig:")
endif()
# pkg-config must see the arm64 .pc files only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${TA_ARM64_PKGCONFIG}/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# Test discovery and the tests' runs of the game binary go through the emulator.
find_program(TA_QEMU_AARCH64 qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TA_QEMU_AARCH64})
