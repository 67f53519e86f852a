# Cross build for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu), its
# libraries from Debian's arm64 packages installed beside the host's (multiarch, found in
# /usr/lib/aarch64-linux-gnu by the compiler's library architecture); the build's own tools and the
# tests run under qemu-user. See docs/building.md, "Processors".
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# pkg-config (which FindOpenSSL asks first) reads the target's package files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
