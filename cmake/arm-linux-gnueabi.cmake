# Cross build of the core for the machine the show is made for: an
# ARM920T-class core (ARMv4T, no floating-point unit), with Debian's
# g++-arm-linux-gnueabi. The compiler's default architecture is ARMv5TE,
# whose instructions (blx, clz, ldrd, smulbb, ...) that core lacks, so the
# architecture is named, with ARM (not Thumb) code; tests/arm/v4tcheck.sh
# proves the objects keep to it. Soft float is asked for explicitly so no
# VFP instruction can appear even if the compiler's default changes; every
# float operation becomes a call into libgcc's __aeabi_* helpers, which
# tests/arm/fpcheck.sh looks for.
# Debian's armel C and C++ libraries and the compiler's helper routines are
# built for ARMv5TE, so two runtimes serve the ARM build:
#   ORVALIS_ARM_RUNTIME=v4t (the default): the programs link statically
#     against the runtime scripts/v4t_runtime.sh builds into
#     ORVALIS_ARM_V4T_DIR (musl, the compiler's helpers and a small C++
#     support unit, all ARMv4T), and run under qemu-arm -cpu ti925t, an
#     ARMv4T core. Without libstdc++ they are built without exceptions.
#   ORVALIS_ARM_RUNTIME=debian: Debian's armel libraries, for the GoogleTest
#     unit tests, which need the whole C++ library; qemu keeps its default
#     CPU, which runs ARMv5TE.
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

set(ORVALIS_ARM_RUNTIME v4t CACHE STRING "Runtime of the ARM programs: v4t or debian")
set(ORVALIS_ARM_V4T_DIR "" CACHE PATH "The ARMv4T runtime scripts/v4t_runtime.sh builds")
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVALIS_ARM_RUNTIME ORVALIS_ARM_V4T_DIR)
if(ORVALIS_ARM_RUNTIME STREQUAL "v4t")
  if(NOT EXISTS "${ORVALIS_ARM_V4T_DIR}/stamp")
    message(FATAL_ERROR "No ARMv4T runtime in '${ORVALIS_ARM_V4T_DIR}' (scripts/v4t_runtime.sh builds it)")
  endif()
  set(v4t ${ORVALIS_ARM_V4T_DIR})
  execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpversion OUTPUT_VARIABLE gcc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=include OUTPUT_VARIABLE gcc_include
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(cxx_include ${ORVALIS_ARM_SYSROOT}/include/c++/${gcc_version})
  # musl's headers in place of glibc's; the C++ library's headers (its
  # templates are instantiated in our objects) with a note of what they
  # expect of glibc.
  set(c_include "-nostdinc -isystem ${gcc_include} -isystem ${v4t}/musl/include")
  set(CMAKE_C_FLAGS_INIT "${CMAKE_C_FLAGS_INIT} ${c_include}")
  set(CMAKE_CXX_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT} -fno-exceptions -fno-rtti -nostdinc -isystem ${cxx_include} \
-isystem ${cxx_include}/${ORVALIS_ARM_TRIPLE} -isystem ${gcc_include} -isystem ${v4t}/musl/include \
-include ${CMAKE_CURRENT_LIST_DIR}/../scripts/v4t/cxx_musl.h")
  # Static programs from musl's start files and libraries, the helpers and
  # the C++ support, and nothing of the toolchain's own.
  set(start "${v4t}/musl/lib/crt1.o ${v4t}/musl/lib/crti.o")
  set(libs "-Wl,--start-group ${v4t}/cxx/libcxxrt.a ${v4t}/musl/lib/libm.a ${v4t}/musl/lib/libc.a \
${v4t}/libgcc/libgcc.a -Wl,--end-group ${v4t}/musl/lib/crtn.o")
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINK_EXECUTABLE
      "<CMAKE_${lang}_COMPILER> <FLAGS> <CMAKE_${lang}_LINK_FLAGS> <LINK_FLAGS> -static -nostdlib ${start} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${libs}")
  endforeach()
  set(CMAKE_FIND_ROOT_PATH ${v4t}/musl)
  # No libpng nor zlib for this runtime: the tools store PNG data
  # uncompressed without them.
  set(CMAKE_DISABLE_FIND_PACKAGE_PNG ON)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu ti925t)
elseif(ORVALIS_ARM_RUNTIME STREQUAL "debian")
  set(CMAKE_FIND_ROOT_PATH ${ORVALIS_ARM_SYSROOT})
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${ORVALIS_ARM_SYSROOT})
else()
  message(FATAL_ERROR "ORVALIS_ARM_RUNTIME must be v4t or debian")
endif()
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
