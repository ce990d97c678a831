# Cross build of the core for 32-bit ARM without a floating-point unit
# (Debian's g++-arm-linux-gnueabi), the kind of machine the show is made for.
# Soft float is asked for explicitly so no VFP instruction can appear even if
# the compiler's default changes; every float operation becomes a call into
# libgcc's __aeabi_* helpers, which tests/arm/fpcheck.sh looks for.
# Programs and tests run under qemu-arm with the cross sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ORVALIS_ARM_TRIPLE arm-linux-gnueabi)
set(ORVALIS_ARM_SYSROOT /usr/${ORVALIS_ARM_TRIPLE})

set(CMAKE_C_COMPILER ${ORVALIS_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ORVALIS_ARM_TRIPLE}-g++)
set(CMAKE_ASM_COMPILER ${ORVALIS_ARM_TRIPLE}-gcc)
set(CMAKE_OBJDUMP ${ORVALIS_ARM_TRIPLE}-objdump CACHE FILEPATH "objdump of the cross binutils")
set(CMAKE_READELF ${ORVALIS_ARM_TRIPLE}-readelf CACHE FILEPATH "readelf of the cross binutils")

# -Wno-psabi: GCC notes that passing some library types changed in GCC 7.1,
# which matters only when linking with code built before it.
set(CMAKE_C_FLAGS_INIT "-mfloat-abi=soft -Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-mfloat-abi=soft -Wno-psabi")
set(CMAKE_ASM_FLAGS_INIT "-mfloat-abi=soft")

set(CMAKE_FIND_ROOT_PATH ${ORVALIS_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libpng and zlib are not in the cross sysroot: scripts/arm.sh unpacks
# Debian's armel packages into ORVALIS_ARM_DEPS. Their static libraries are
# linked, so the programs need nothing beyond the sysroot under qemu.
set(ORVALIS_ARM_DEPS "" CACHE PATH "Unpacked armel packages of libpng and zlib")
if(ORVALIS_ARM_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ORVALIS_ARM_DEPS})
  set(ZLIB_LIBRARY ${ORVALIS_ARM_DEPS}/usr/lib/${ORVALIS_ARM_TRIPLE}/libz.a CACHE FILEPATH "")
  set(PNG_LIBRARY ${ORVALIS_ARM_DEPS}/usr/lib/${ORVALIS_ARM_TRIPLE}/libpng16.a CACHE FILEPATH "")
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${ORVALIS_ARM_SYSROOT})
