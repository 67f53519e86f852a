# Cross build for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu), the
# libraries it links from Debian's arm64 packages unpacked into a sysroot beside the build folders
# (.ci/aarch64-sysroot, which leaves the host's packages alone); the build's own tools and the tests
# run under qemu-user, which loads their libraries from the same sysroot. See docs/building.md, "Processors".
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

get_filename_component(KQ_AARCH64_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build/aarch64-sysroot ABSOLUTE)
if(NOT EXISTS ${KQ_AARCH64_SYSROOT}/lib/ld-linux-aarch64.so.1)
  message(FATAL_ERROR "No aarch64 sysroot in ${KQ_AARCH64_SYSROOT}: make it with .ci/aarch64-sysroot")
endif()
# The compiler searches the sysroot after its own C library and C++ runtime.
set(CMAKE_SYSROOT ${KQ_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config (which FindOpenSSL asks first) reads the sysroot's package files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} ${KQ_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${KQ_AARCH64_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${KQ_AARCH64_SYSROOT})
# No binfmt registration needed: CMake starts the build's tools and the tests through qemu-user, and
# the tests start the programs they run through it too (KQ_EMULATOR, cmake/kq_sources.cmake).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${KQ_AARCH64_SYSROOT})
