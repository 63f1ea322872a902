# Cross-building for the target board: 32-bit ARM (ARMv7-A) with hardware floating point and NEON.
#   cmake -S . -B build/armhf -DCMAKE_TOOLCHAIN_FILE=cmake/armhf-toolchain.cmake
# CANTABO_ARM_FPU chooses the floating-point unit: neon-vfpv4 (the default; the boards this is for)
# or, for boards without NEON, vfpv3-d16 (Debian's armhf baseline), which builds the scalar kernels.
# scripts/test-armhf.sh installs what this needs and runs the whole suite under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CANTABO_ARM_FPU neon-vfpv4 CACHE STRING "The ARM floating-point unit: neon-vfpv4 or vfpv3-d16")
set(CMAKE_C_FLAGS_INIT "-march=armv7-a -mfpu=${CANTABO_ARM_FPU} -mfloat-abi=hard")
set(CMAKE_CXX_FLAGS_INIT "-march=armv7-a -mfpu=${CANTABO_ARM_FPU} -mfloat-abi=hard")
# With NEON the mixer's kernels use it explicitly.
if(CANTABO_ARM_FPU MATCHES "neon")
  set(CANTABO_NEON ON CACHE BOOL "Use NEON in the mixer's kernels")
else()
  set(CANTABO_NEON OFF CACHE BOOL "Use NEON in the mixer's kernels")
endif()

# Debian keeps the armhf -dev files under /usr/lib/arm-linux-gnueabihf, below the root "/", so both
# roots are searched, and only for libraries, headers and packages (programs come from the host).
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf /)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees only the armhf .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Test programs run under the emulator. No -L: with it qemu would take the cross package's older
# ld-linux while libc.so.6 comes from libc6:armhf, and every program that starts a thread crashes.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)

# Multiplies and adds are not fused (the build sets -ffp-contract=off on every target): vfma would
# give results one rounding apart from x86-64, and the tests compare exact values.
