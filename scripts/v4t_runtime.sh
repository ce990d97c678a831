#!/usr/bin/env bash
# Builds the runtime of the ARM programs for an ARMv4T core: Debian's cross
# toolchain ships a C library, maths library and compiler helper routines
# built for ARMv5TE (clz, ldrd, blx, ...), which an ARM920T cannot run. This
# builds their stand-ins from Debian's source packages, for
# -march=armv4t -marm -mfloat-abi=soft:
#   DIR/musl/     musl (C library and libm): include/, lib/ (libc.a, crt*.o)
#   DIR/libgcc/   libgcc.a: the compiler's helper routines (integer division,
#                 soft-float double and float, 64-bit shifts and
#                 conversions, atomics through the kernel's helpers) from
#                 GCC's libgcc sources
#   DIR/cxx/      libcxxrt.a: what our C++ needs of a C++ runtime without
#                 exceptions (scripts/v4t/cxxrt.cpp) and the out-of-line
#                 parts of the C++ library's hash tables, from GCC's sources
# libgcc.a serves dynamically linked programs too: named on their link line
# (or found first through -L DIR/libgcc with -static-libgcc), it gives them
# ARMv4T helpers in place of the toolchain's.
#   v4t_runtime.sh [DIR]      DIR defaults to build-arm/v4t
# It does nothing while DIR/stamp matches its inputs (this script, the files
# of scripts/v4t/, the source package versions and the compiler), so callers
# run it every time.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
. scripts/common.sh
install_missing g++-arm-linux-gnueabi binutils-arm-linux-gnueabi dpkg-dev xz-utils patch
out=$(mkdir -p "${1:-build-arm/v4t}" && cd "${1:-build-arm/v4t}" && pwd)
triple=arm-linux-gnueabi
flags="-march=armv4t -mtune=arm920t -marm -mfloat-abi=soft"

musl_version=$(apt-cache policy musl 2>/dev/null | awk '/Candidate:/ { print $2 }')
gcc_version=$(apt-cache policy gcc-12-source 2>/dev/null | awk '/Candidate:/ { print $2 }')
[ -n "$musl_version" ] && [ -n "$gcc_version" ] || { echo "v4t_runtime: apt knows no musl or gcc-12-source" >&2; exit 1; }
stamp=$( (cat scripts/v4t_runtime.sh scripts/v4t/*; echo "$musl_version $gcc_version"; $triple-gcc --version) | sha256sum | cut -c1-16)
if [ "$(cat "$out/stamp" 2>/dev/null)" = "$stamp" ]; then
    exit 0
fi
start=$SECONDS
rm -rf "$out/musl" "$out/libgcc" "$out/cxx" "$out/work" "$out/stamp"
mkdir -p "$out/src" "$out/work"
src=$out/src

# The sources, fetched once: musl's source package (needs a deb-src entry,
# added for the machine's own suites when missing) and GCC's, which Debian
# ships as the binary package gcc-12-source.
fetch_musl() {
    (cd "$src" && apt-get source -q "musl=$musl_version" >/dev/null 2>&1) && return 0
    [ "$(id -u)" = 0 ] || { echo "v4t_runtime: apt-get source musl failed (a deb-src entry is needed; run as root once)" >&2; return 1; }
    if [ -f /etc/apt/sources.list.d/debian.sources ] && ! grep -q '^Types:.*deb-src' /etc/apt/sources.list.d/debian.sources; then
        sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    else
        grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | sed 's/^deb /deb-src /' \
            >/etc/apt/sources.list.d/orvalis-src.list
    fi
    apt-get update -qq
    (cd "$src" && apt-get source -q "musl=$musl_version" >/dev/null)
}
musl_src=$(ls -d "$src"/musl-*/ 2>/dev/null | head -1 || true)
if [ -z "$musl_src" ]; then
    fetch_musl
    musl_src=$(ls -d "$src"/musl-*/ | head -1)
fi
gcc_tar=$(ls "$src"/gcc-*.tar.xz 2>/dev/null | head -1 || true)
if [ -z "$gcc_tar" ]; then
    (cd "$src" && apt-get download -q "gcc-12-source=$gcc_version" >/dev/null)
    dpkg-deb --fsys-tarfile "$src"/gcc-12-source_*.deb | tar -x -C "$src" --wildcards './usr/src/gcc-12/gcc-*.tar.xz' ||
        [ -n "$(ls "$src"/usr/src/gcc-12/gcc-*.tar.xz 2>/dev/null)" ]
    mv "$src"/usr/src/gcc-12/gcc-*.tar.xz "$src/"
    rm -rf "$src/usr" "$src"/gcc-12-source_*.deb
    gcc_tar=$(ls "$src"/gcc-*.tar.xz | head -1)
fi
# Of GCC's sources: libgcc, and the two files of the C++ library that hold
# the out-of-line parts of its hash tables.
libgcc_src=$src/gcc/libgcc
cxxlib_src=$src/gcc/libstdc++-v3
if [ ! -f "$cxxlib_src/src/c++11/hashtable_c++0x.cc" ]; then
    top=$(basename "$gcc_tar" .tar.xz)
    top=${top%-dfsg}
    rm -rf "$src/gcc" "${src:?}/$top"
    tar -xJf "$gcc_tar" -C "$src" "$top/libgcc" "$top/include" "$top/libstdc++-v3/libsupc++/hash_bytes.cc" \
        "$top/libstdc++-v3/src/c++11/hashtable_c++0x.cc" "$top/libstdc++-v3/src/shared/hashtable-aux.cc"
    mv "$src/$top" "$src/gcc"
fi

# musl, with the ARMv4T forms of the files whose generic ARM versions carry
# ARMv6/v7 or VFP instructions chosen at run time.
w=$out/work/musl
cp -a "$musl_src" "$w"
cp scripts/v4t/atomics.s "$w/src/thread/arm/atomics.s"
cp scripts/v4t/__set_thread_area.c "$w/src/thread/arm/__set_thread_area.c"
# setjmp and longjmp keep only the integer registers: the FPA and VFP
# registers they save when the hardware has them never exist on the core.
sed -i -e '/\.fpu vfp/d' -e '/vstmia\|vldmia\|[sl]tc p2, cr4/d' "$w/src/setjmp/arm/setjmp.S" "$w/src/setjmp/arm/longjmp.S"
sed -i 's/^\tblx r0 /\tmov lr,pc\n\tbx r0 /' "$w/src/ldso/arm/tlsdesc.S"
(cd "$w" && CC="$triple-gcc" CFLAGS="$flags -O2" ./configure --target=$triple --prefix="$out/musl" \
    --disable-shared --disable-wrapper >"$out/work/musl-configure.log" 2>&1) ||
    { cat "$out/work/musl-configure.log" >&2; exit 1; }
make -C "$w" -j2 -s install >"$out/work/musl-build.log" 2>&1 || { tail -30 "$out/work/musl-build.log" >&2; exit 1; }

# The compiler's helper routines: the assembly ones of lib1funcs.S one
# function at a time, as libgcc's own build makes them (arm/t-elf,
# t-bpabi, t-linux, t-linux-eabi), and the C ones of libgcc2.c and the ARM
# files, with a stand-in for the headers a configured GCC build would give.
w=$out/work/libgcc
mkdir -p "$w/inc"
for h in tconfig.h tsystem.h coretypes.h tm.h; do echo '#include "libgcc_tm.h"' >"$w/inc/$h"; done
cp scripts/v4t/libgcc_tm.h "$w/inc/"
asm_funcs="_udivsi3 _divsi3 _umodsi3 _modsi3 _dvmd_lnx _clzsi2 _clzdi2 _ctzsi2 _clear_cache
    _lshrdi3 _ashrdi3 _ashldi3 _arm_muldf3 _arm_mulsf3
    _arm_negdf2 _arm_addsubdf3 _arm_muldivdf3 _arm_cmpdf2 _arm_unorddf2 _arm_fixdfsi _arm_fixunsdfsi
    _arm_truncdfsf2 _arm_negsf2 _arm_addsubsf3 _arm_muldivsf3 _arm_cmpsf2 _arm_unordsf2 _arm_fixsfsi
    _arm_fixunssfsi _arm_floatdidf _arm_floatdisf _arm_floatundidf _arm_floatundisf
    _aeabi_lcmp _aeabi_ulcmp _aeabi_ldivmod _aeabi_uldivmod"
c_funcs="_muldi3 _negdi2 _cmpdi2 _ucmpdi2 _absvsi2 _absvdi2 _addvsi3 _addvdi3 _subvsi3 _subvdi3
    _mulvsi3 _mulvdi3 _negvsi2 _negvdi2 _ffssi2 _ffsdi2 _clz _ctzdi2 _popcount_tab _popcountsi2
    _popcountdi2 _paritysi2 _paritydi2 _powisf2 _powidf2 _mulsc3 _muldc3 _divsc3 _divdc3
    _bswapsi2 _bswapdi2 _clrsbsi2 _clrsbdi2 _fixsfdi _fixdfdi _fixunssfdi _fixunsdfdi
    _divdi3 _moddi3 _divmoddi4 _udivdi3 _umoddi3 _udivmoddi4"
cflags="$flags -O2 -w -fbuilding-libgcc -fno-inline -fomit-frame-pointer -fno-stack-protector -DIN_LIBGCC2 -Dinhibit_libc
    -I$w/inc -I$libgcc_src -I$src/gcc/include"
# One fix to GCC 12's double addition (scripts/v4t/adddf3-round.patch):
# operands whose exponents lie 33 apart, subtracted, rounded wrongly.
mkdir -p "$w/arm"
cp "$libgcc_src"/config/arm/*.S "$w/arm/"
patch -s -d "$w/arm" -p1 <scripts/v4t/adddf3-round.patch
objs=()
for f in $asm_funcs; do
    $triple-gcc $flags -Wa,-mno-warn-deprecated -DL$f -xassembler-with-cpp -c "$w/arm/lib1funcs.S" -o "$w/$f.o"
    objs+=("$w/$f.o")
done
for f in $c_funcs; do
    $triple-gcc $cflags -DL$f -c "$libgcc_src/libgcc2.c" -o "$w/$f.o"
    objs+=("$w/$f.o")
done
for f in bpabi linux-atomic linux-atomic-64bit; do
    $triple-gcc $cflags -c "$libgcc_src/config/arm/$f.c" -o "$w/$f.o"
    objs+=("$w/$f.o")
done
mkdir -p "$out/libgcc"
$triple-ar rcs "$out/libgcc/libgcc.a" "${objs[@]}"

# The C++ runtime support of our programs, against musl's headers and the
# compiler's C++ library headers, as cmake/arm-linux-gnueabi.cmake compiles
# them.
cxxinc=/usr/$triple/include/c++/$($triple-gcc -dumpversion)
mkdir -p "$out/cxx"
for f in scripts/v4t/cxxrt.cpp "$cxxlib_src/libsupc++/hash_bytes.cc" "$cxxlib_src/src/c++11/hashtable_c++0x.cc"; do
    $triple-g++ $flags -O2 -std=c++20 -fno-exceptions -fno-rtti -Wall -Wextra -nostdinc \
        -isystem "$cxxinc" -isystem "$cxxinc/$triple" -isystem "$($triple-gcc -print-file-name=include)" \
        -isystem "$out/musl/include" -include "$here/scripts/v4t/cxx_musl.h" -c "$f" -o "$out/work/$(basename "${f%.*}").o"
done
$triple-ar rcs "$out/cxx/libcxxrt.a" "$out/work"/{cxxrt,hash_bytes,hashtable_c++0x}.o

rm -rf "$out/work"
echo "$stamp" >"$out/stamp"
echo "v4t_runtime: built in $out in $((SECONDS - start)) s"
