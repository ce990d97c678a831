# Cross build of the core for the machine the show is made for: an
# ARM920T-class core (ARMv4T, no floating-point unit), with Debian's
# g++-arm-linux-gnueabi. The compiler's default architecture is ARMv5TE,
# whose instructions (blx, clz, ldrd, smulbb, ...) that core lacks, so the
# architecture is named, with ARM (not Thumb) code; tests/arm/v4tcheck.sh
# proves the objects keep to it. Soft float is asked for explicitly so no
# VFP instruction can appear even if the compiler's default changes; every
# float operation becomes a call into libgcc's __aeabi_* helpers, which
# tests/arm/fpcheck.sh looks for.
# Programs and tests run under qemu-arm with the cross sysroot. Debian's
# armel C and C++ libraries are built for ARMv5TE, so qemu keeps its default
# CPU, which runs both.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ORVALIS_ARM_TRIPLE arm-linux-gnueabi)
set(ORVALIS_ARM_SYSROOT /usr/${ORVALIS_ARM_TRIPLE})

set(CMAKE_C_COMPILER ${ORVALIS_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ORVALIS_ARM_TRIPLE}-g++)
set(CMAKE_ASM_COMPILER ${ORVALIS_ARM_TRIPLE}-gcc)
set(CMAKE_OBJDUMP ${ORVALIS_ARM_TRIPLE}-objdump CACHE FILEPATH "objdump of the cross binutils")
set(CMAKE_READELF ${ORVALIS_ARM_TRIPLE}-readelf CACHE FILEPATH "readelf of the cross binutils")
set(CMAKE_NM ${ORVALIS_ARM_TRIPLE}-nm CACHE FILEPATH "nm of the cross binutils")

# -Wno-psabi: GCC notes that passing some library types changed in GCC 7.1,
# which matters only when linking with code built before it.
set(ORVALIS_ARM_TARGET_FLAGS "-march=armv4t -mtune=arm920t -marm -mfloat-abi=soft")
set(CMAKE_C_FLAGS_INIT "${ORVALIS_ARM_TARGET_FLAGS} -Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "${ORVALIS_ARM_TARGET_FLAGS} -Wno-psabi")
set(CMAKE_ASM_FLAGS_INIT "${ORVALIS_ARM_TARGET_FLAGS}")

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
