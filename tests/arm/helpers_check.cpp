// The compiler's helper routines of the ARM runtime (soft-float double and
// float arithmetic, comparisons and conversions, 32- and 64-bit division,
// 64-bit shifts, counting bits) against the host's hardware: the same
// operands, a checksum of the results per operation. Built for both; the
// outputs must be equal. Operands mix edge values (zeros, infinities,
// NaN, the smallest subnormal, powers of two, values at the limits of the
// integer conversions) with pseudo-random ones; NaN results are counted as
// one value, since their sign and payload are left to the machine, and
// conversions only get operands they are defined for.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {
// Fixed seed, so that both builds draw the same operands. It must not be zero: the shifts and xors
// in next would then return zero for ever.
uint64_t state = 0x9e3779b97f4a7c15u;
uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Defeats constant folding: every operation below runs in the helper.
template <typename T>
T opaque(T v) {
    volatile T x = v;
    return x;
}

// A running 64-bit checksum for one operation. Each byte is xored in before a multiplication, so
// the order of the results matters as well as their values.
struct Sum {
    const char *name;
    uint64_t h = 1469598103934665603u;
    void add(uint64_t v) {
        // Bytes are taken by shifting, lowest first, so the sum does not depend on the machine's
        // byte order.
        for (int i = 0; i < 8; i++) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211u;
    }
    void add_double(double d) {
        uint64_t v;
        // Hashing the bit pattern rather than the value tells -0.0 from 0.0 and shows a difference
        // in the last bit.
        std::memcpy(&v, &d, sizeof v);
        add(std::isnan(d) ? 0x7ff8000000000000u : v);
    }
    void add_float(float f) {
        uint32_t v;
        std::memcpy(&v, &f, sizeof v);
        add(std::isnan(f) ? 0x7fc00000u : v);
    }
    void print() const { std::printf("%s %016" PRIx64 "\n", name, h); }
};

const int rounds = 20000;

// The low three bits of r pick the source: one draw in eight is an edge value, one a scaled 32-bit
// integer with an exponent from -40 to 23, and the other six are raw bit patterns, which may be
// NaN, infinite or subnormal. The edge index and the exponent come from bit 8 upwards, clear of
// the bits that made the choice.
double random_double() {
    static const double edges[] = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.0,
                                   0.5,
                                   3.0,
                                   1e300,
                                   -1e300,
                                   1e-300,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::min()};
    uint64_t r = next();
    if (r % 8 == 0) return edges[(r >> 8) % (sizeof edges / sizeof edges[0])];
    if (r % 8 == 1)
        return std::ldexp(static_cast<double>(static_cast<int32_t>(r >> 32)), static_cast<int>(r >> 8 & 63) - 40);
    double d;
    uint64_t bits = next();
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A double in range of a conversion to an integer of BITS bits.
double in_range(double d, int bits, bool is_signed) {
    if (std::isnan(d) || std::isinf(d)) return 0.0;
    double limit = std::ldexp(1.0, is_signed ? bits - 1 : bits);
    // fmod is exact and keeps the sign, leaving a magnitude strictly below limit. For 32 signed
    // bits, 3e9 becomes 3e9 - 2147483648 = 852516352.
    d = std::fmod(d, limit);
    if (!is_signed) d = std::fabs(d);
    return d;
}
}  // namespace

int main() {
    Sum dadd{"dadd"}, dsub{"dsub"}, dmul{"dmul"}, ddiv{"ddiv"}, dcmp{"dcmp"}, fadd{"fadd"}, fsub{"fsub"}, fmul{"fmul"},
        fdiv{"fdiv"}, fcmp{"fcmp"}, d2f{"d2f"}, f2d{"f2d"}, d2i{"d2i"}, d2u{"d2u"}, d2l{"d2l"}, d2ul{"d2ul"},
        f2i{"f2i"}, f2l{"f2l"}, i2d{"i2d"}, u2d{"u2d"}, l2d{"l2d"}, ul2d{"ul2d"}, i2f{"i2f"}, l2f{"l2f"}, ul2f{"ul2f"},
        idiv{"idiv"}, udiv{"udiv"}, ldiv{"ldiv"}, uldiv{"uldiv"}, shifts{"shifts"}, bits{"bits"};
    for (int i = 0; i < rounds; i++) {
        // Each draw advances the shared state, so adding, removing or reordering one changes all
        // later operands; outputs compare only between builds of the same source.
        double a = opaque(random_double()), b = opaque(random_double());
        float fa = opaque(static_cast<float>(a)), fb = opaque(static_cast<float>(b));
        dadd.add_double(a + b);
        dsub.add_double(a - b);
        dmul.add_double(a * b);
        ddiv.add_double(a / b);
        // Six outcomes packed into one number: a < b gives 1 + 2 = 3, equality 2 + 4 + 8 = 14, and
        // a NaN on either side just 32.
        dcmp.add((a < b) | (a <= b) << 1 | (a == b) << 2 | (a >= b) << 3 | (a > b) << 4 | std::isunordered(a, b) << 5);
        fadd.add_float(fa + fb);
        fsub.add_float(fa - fb);
        fmul.add_float(fa * fb);
        fdiv.add_float(fa / fb);
        fcmp.add((fa < fb) | (fa <= fb) << 1 | (fa == fb) << 2 | (fa >= fb) << 3 | (fa > fb) << 4 |
                 std::isunordered(fa, fb) << 5);
        d2f.add_float(static_cast<float>(a));
        f2d.add_double(static_cast<double>(fa));
        d2i.add(static_cast<uint32_t>(static_cast<int32_t>(opaque(in_range(a, 32, true)))));
        d2u.add(static_cast<uint32_t>(opaque(in_range(a, 32, false))));
        d2l.add(static_cast<uint64_t>(static_cast<int64_t>(opaque(in_range(a, 64, true)))));
        d2ul.add(static_cast<uint64_t>(opaque(in_range(a, 64, false))));
        // One bit fewer than the target type, because rounding to float can carry a value up to
        // the limit itself. Here that is 2^30, which still fits, whereas 2^31 would not. The
        // 64-bit case below does the same with 2^62.
        f2i.add(static_cast<uint32_t>(static_cast<int32_t>(opaque(static_cast<float>(in_range(a, 31, true))))));
        f2l.add(static_cast<uint64_t>(static_cast<int64_t>(opaque(static_cast<float>(in_range(a, 63, true))))));
        uint64_t r = opaque(next());
        // The top six bits give 0 to 63, a valid count for any 64-bit shift.
        int shift = static_cast<int>(r >> 58);
        // The operand lengths run against each other: a shift of 10 drops ten bits from l and
        // leaves m eleven, sign included, so quotients of many sizes occur.
        int64_t l = static_cast<int64_t>(r) >> shift, m = opaque(static_cast<int64_t>(next()) >> (63 - shift));
        int32_t n = static_cast<int32_t>(r), k = opaque(static_cast<int32_t>(next() >> (r % 32)));
        i2d.add_double(static_cast<double>(n));
        u2d.add_double(static_cast<double>(static_cast<uint32_t>(n)));
        l2d.add_double(static_cast<double>(l));
        ul2d.add_double(static_cast<double>(r));
        i2f.add_float(static_cast<float>(n));
        l2f.add_float(static_cast<float>(l));
        // Values of varying length: after a shift of 40 at most 24 bits remain, which a float
        // holds exactly, while longer ones may need rounding.
        ul2f.add_float(static_cast<float>(r >> shift));
        // Division by zero and INT32_MIN / -1 are undefined in C++. The test looks only at the
        // operands, so both builds skip the same rounds.
        if (k != 0 && !(n == INT32_MIN && k == -1)) {
            idiv.add(static_cast<uint32_t>(n / k));
            idiv.add(static_cast<uint32_t>(n % k));
            udiv.add(static_cast<uint32_t>(n) / static_cast<uint32_t>(k));
            udiv.add(static_cast<uint32_t>(n) % static_cast<uint32_t>(k));
        }
        if (m != 0 && !(l == INT64_MIN && m == -1)) {
            ldiv.add(static_cast<uint64_t>(l / m));
            ldiv.add(static_cast<uint64_t>(l % m));
            uldiv.add(static_cast<uint64_t>(l) / static_cast<uint64_t>(m));
            uldiv.add(static_cast<uint64_t>(l) % static_cast<uint64_t>(m));
        }
        shifts.add(r << shift);
        shifts.add(r >> shift);
        shifts.add(static_cast<uint64_t>(static_cast<int64_t>(r) >> shift));
        // The or-ed bit keeps the argument of clz and ctz from being zero, for which they are
        // undefined; popcount and ffs accept zero. No count exceeds 64, so each fits its own byte
        // of the sum.
        bits.add(static_cast<uint64_t>(__builtin_clz(static_cast<uint32_t>(r) | 1u)) |
                 static_cast<uint64_t>(__builtin_clzll(r | 1u)) << 8 |
                 static_cast<uint64_t>(__builtin_ctz(static_cast<uint32_t>(r) | 0x80000000u)) << 16 |
                 static_cast<uint64_t>(__builtin_popcountll(r)) << 24 |
                 static_cast<uint64_t>(__builtin_ffsll(l)) << 32);
    }
    // Fixed printing order, one line per operation, so a differing line names the routine to look
    // at.
    for (const Sum *s : {&dadd, &dsub, &dmul, &ddiv, &dcmp, &fadd, &fsub,  &fmul,   &fdiv, &fcmp, &d2f,
                         &f2d,  &d2i,  &d2u,  &d2l,  &d2ul, &f2i,  &f2l,   &i2d,    &u2d,  &l2d,  &ul2d,
                         &i2f,  &l2f,  &ul2f, &idiv, &udiv, &ldiv, &uldiv, &shifts, &bits})
        s->print();
    return 0;
}
