// The mixing passes: the pending-to-active hand-over, the loops that mix
// one voice (or two) over a pass, and the pass that chooses among them.
//
// The loops mix each voice in runs: before a run, one division finds how many
// output samples the voice can advance without reaching its loop end or its
// sample end, so the inner loop carries no bound test (a 64-bit add, a byte
// load, a multiply and an add). The output sample that reaches the bound is
// then done one at a time by mix_step and mix_bound, exactly as a per-sample
// loop would do it, including 32-bit wrap-around of the position.
//
// Products and sums are done in unsigned 32-bit arithmetic and read back as
// signed: within the documented volume ranges that is plain signed arithmetic,
// and outside them it wraps instead of being undefined.
#include "sound/mixpass.h"
#include "sound/mixout.h"
#include <cstring>
#ifdef MIX_GATHER
#include <immintrin.h>
#endif

// Where mix_out16 narrows several values per instruction, a separate pass
// over the accumulator is cheaper than clipping each sample in the loop.
constexpr bool mix_clip_in_loop = !mix_out16_wide;

void (*mix_monohook)(int32_t *acc, int count);
int32_t mix_accum[mix_accumsize];

void mix_takevoice(mix_voice *pending, mix_voice *active) {
    uint32_t pos = active->pos, posfrac = active->posfrac;
    int32_t step = active->step;
    uint32_t stepfrac = active->stepfrac;
    const bool ended = active->data == mix_silence;
    *active = *pending;
    if (pending->poschanged) {
        pending->poschanged = 0;
    } else if (ended) {
        // A silent end lasts until a new position starts the voice.
        active->data = mix_silence;
        active->pos = active->posfrac = active->stepfrac = 0;
        active->step = 0;
        pending->stepchanged = 0;
        return;
    } else {
        active->pos = pos;
        active->posfrac = posfrac;
    }
    // A voice started again after a silent end plays at the rate last set.
    if (pending->stepchanged || ended) {
        pending->stepchanged = 0;
    } else {
        active->step = step;
        active->stepfrac = stepfrac;
    }
}

void mix_step(mix_voice *v) {
    v->pos += (uint32_t)v->step;
    uint32_t old = v->posfrac;
    v->posfrac += v->stepfrac;
    if (v->posfrac < old) v->pos++;
}

// Loops back or stops a voice at its sample's end.
static void mix_bound(mix_voice *v) {
    if (v->loop) {
        if (v->pos > v->loopend) v->pos = v->loopstart + 1;
    } else if (v->pos >= v->length) {
        if (mix_endsilent) v->data = mix_silence;
        v->pos = 0;
        v->step = 0;
        v->stepfrac = 0;
    }
}

// The 32.32 position and step as one 64-bit value each: adding them is
// exactly mix_step (the fraction's carry goes into the whole part, and the
// whole part wraps at 32 bits).
static uint64_t mix_pos64(const mix_voice *v) { return (uint64_t)v->pos << 32 | v->posfrac; }
static uint64_t mix_step64(const mix_voice *v) { return (uint64_t)(uint32_t)v->step << 32 | v->stepfrac; }
static void mix_setpos64(mix_voice *v, uint64_t p) {
    v->pos = (uint32_t)(p >> 32);
    v->posfrac = (uint32_t)p;
}

// How many of the next `remaining` output samples the voice can take with
// mix_step alone, before one needs mix_bound.
static int mix_runlength(const mix_voice *v, int remaining) {
    uint64_t last;  // the highest 32.32 position that mix_bound leaves alone
    if (v->loop) {
        last = (uint64_t)v->loopend << 32 | 0xffffffffu;
    } else {
        if (v->length == 0) return 0;
        last = ((uint64_t)v->length << 32) - 1;
    }
    uint64_t p = mix_pos64(v), s = mix_step64(v);
    if (p > last) return 0;
    if (s == 0) return remaining;
    // Most runs last the whole pass: a multiply tells, without a division (a
    // step under 2^32 times a count under 2^31 stays within 64 bits).
    if (remaining > 0 && (s >> 32) == 0 && (uint64_t)(uint32_t)remaining * s <= last - p) return remaining;
    // Below last, p + j * s cannot pass 2^64, so no wrap-around happens in a run.
    // With the low 8 bits of the step 0 (as the period conversion makes it)
    // those of the distance cannot change the quotient, and a short loop's
    // distance then fits a 32-bit division.
    const uint64_t gap = last - p;
    uint64_t n = (s & 255) == 0 && (gap >> 8) <= UINT32_MAX && (s >> 8) <= UINT32_MAX
                     ? (uint32_t)(gap >> 8) / (uint32_t)(s >> 8)
                     : gap / s;
    return n < (uint64_t)remaining ? (int)n : remaining;
}

static inline void mix_add(int32_t *a, uint32_t v) { *a = (int32_t)((uint32_t)*a + v); }

// gain x byte, in wrapping 32-bit arithmetic.
static inline uint32_t mix_plainterm(uint32_t gain, int8_t b) { return gain * (uint32_t)(int32_t)b; }

// Interpolated contribution; the weights f and 63 - f add up to 63, and each
// product is shifted before the two are added.
static inline uint32_t mix_interpterm(uint32_t gain, int8_t b0, int8_t b1, uint32_t f) {
    int32_t hi = (int32_t)((uint32_t)(int32_t)b1 * gain * f) >> 6;
    int32_t lo = (int32_t)((uint32_t)(int32_t)b0 * gain * (63 - f)) >> 6;
    return (uint32_t)hi + (uint32_t)lo;
}

// Runs one voice over count output samples, calling add(k, i0, i1, f) for
// output sample k with the byte index i0 to read, the next byte index i1 and
// the weight f (top six bits of the position fraction). Inside a run nothing
// needs bounding; the sample at a bound is advanced and bounded on its own.
// There i1 is i0 + 1 but never beyond length + 1, the last guard byte: only a
// loop that starts at the sample's very end can ask for more.
template <typename Add>
static inline void mix_runs(mix_voice *v, int count, Add add) {
    int k = 0;
    while (k < count) {
        int n = mix_runlength(v, count - k);
        uint64_t p = mix_pos64(v);
        const uint64_t s = mix_step64(v);
        for (int i = 0; i < n; i++) {
            p += s;
            uint32_t i0 = (uint32_t)(p >> 32);
            add(k + i, i0, i0 + 1, (uint32_t)p >> 26);
        }
        mix_setpos64(v, p);
        k += n;
        if (k == count) break;
        mix_step(v);
        mix_bound(v);
        uint32_t i0 = v->pos, i1 = i0 + 1 > v->length + 1 ? v->length + 1 : i0 + 1;
        add(k++, i0, i1, v->posfrac >> 26);
    }
}

// Where a mono pass puts a voice's (or a pair's) contribution to output
// sample k: the first voices of the pass store it in the accumulator instead
// of adding it to a cleared one, later ones add to it, and the last voices
// of a 16-bit pass add it to the accumulator's value and write the clipped
// sample straight to the output, one pass over the samples less each. Three
// bits: whether earlier voices have filled the accumulator, whether the sum
// goes to the output, and whether it goes there unclipped, as it may when
// the gains of the pass cannot add up to more than the 16-bit range.
enum mix_sink_kind {
    mix_sink_store = 0,
    mix_sink_add = 1,
    mix_sink_out = 2,
    mix_sink_add_out = mix_sink_add | mix_sink_out,
    mix_sink_unclipped = 4,
    mix_sink_out_unclipped = mix_sink_out | mix_sink_unclipped,
    mix_sink_add_out_unclipped = mix_sink_add_out | mix_sink_unclipped,
};

// Outside the 16-bit range v >> 31 is 0 or -1, and ~(v >> 31) + 0x8000 is
// then the nearer end, 0x7fff or 0x8000; the test and the fix need no
// constants in registers (the empty asm keeps the compiler from folding the
// fix into one that does), which leaves the loops a register more.
static inline int16_t mix_clip16(int32_t v) {
    if ((uint32_t)v + 32768u <= 65535u) return (int16_t)v;
    int32_t sign = v >> 31;
    __asm__("" : "+r"(sign));
    return (int16_t)(~sign + 0x8000);
}

template <mix_sink_kind Sink>
static inline void mix_sink(int32_t *acc, int16_t *out, int k, uint32_t v) {
    if constexpr (Sink == mix_sink_store)
        acc[k] = (int32_t)v;
    else if constexpr (Sink == mix_sink_add)
        mix_add(&acc[k], v);
    else if constexpr (Sink == mix_sink_out)
        out[k] = mix_clip16((int32_t)v);
    else if constexpr (Sink == mix_sink_add_out)
        out[k] = mix_clip16((int32_t)((uint32_t)acc[k] + v));
    else if constexpr (Sink == mix_sink_out_unclipped)
        out[k] = (int16_t)v;
    else
        out[k] = (int16_t)((uint32_t)acc[k] + v);
}

// Where a run's output samples start: only passes that write 16-bit samples
// have an output buffer, and the others must not offset a null pointer.
template <mix_sink_kind Sink>
static inline int16_t *mix_outat(int16_t *out, int k) {
    if constexpr ((Sink & mix_sink_out) != 0)
        return out + k;
    else
        return nullptr;
}

// The interpolating loop; it only ever stores or adds.
template <mix_sink_kind Sink>
static void mix_mono_interp_to(mix_voice *v, int32_t *acc, int16_t *, int count, uint32_t gain) {
    static_assert(!(Sink & mix_sink_out));
    const int8_t *d = v->data;
    mix_runs(v, count, [=](int k, uint32_t i0, uint32_t i1, uint32_t f) {
        mix_sink<Sink>(acc, nullptr, k, mix_interpterm(gain, d[i0], d[i1], f));
    });
}

// One output sample of a voice outside a run: at its bound it is advanced
// and bounded as mix_runs does it, otherwise it just steps.
static inline uint32_t mix_plainsample(mix_voice *v, bool at_bound, uint32_t gain) {
    if (at_bound) {
        mix_step(v);
        mix_bound(v);
    } else {
        mix_setpos64(v, mix_pos64(v) + mix_step64(v));
    }
    return mix_plainterm(gain, v->data[v->pos]);
}

// A position within a run and its step. On a 64-bit core: the address of
// the position's byte (high half) and its fraction (top of the low half) in
// one 128-bit value, so that a step is an add and an add with carry and the
// load reads at the address itself, without shifting the position into an
// index; within a run the whole part neither wraps nor leaves the sample, so
// the address moves on exactly as the index would. Elsewhere: the 32.32
// position.
#ifdef __SIZEOF_INT128__
typedef unsigned __int128 mix_runpos;
static mix_runpos mix_runpos_of(const mix_voice *v) {
    // As integers: outside a run (an empty one) the position need not lie in the sample.
    return (mix_runpos)((uintptr_t)v->data + v->pos) << 64 | (uint64_t)v->posfrac << 32;
}
static mix_runpos mix_runstep_of(const mix_voice *v) {
    return (mix_runpos)(uint32_t)v->step << 64 | (uint64_t)v->stepfrac << 32;
}
static int8_t mix_runbyte(const int8_t *, mix_runpos p) {
    return *reinterpret_cast<const int8_t *>((uintptr_t)(p >> 64));
}
static void mix_setrunpos(mix_voice *v, mix_runpos p) {
    v->pos = (uint32_t)((uintptr_t)(p >> 64) - (uintptr_t)v->data);
    v->posfrac = (uint32_t)((uint64_t)p >> 32);
}
#else
typedef uint64_t mix_runpos;
static mix_runpos mix_runpos_of(const mix_voice *v) { return mix_pos64(v); }
static mix_runpos mix_runstep_of(const mix_voice *v) { return mix_step64(v); }
static int8_t mix_runbyte(const int8_t *data, mix_runpos p) { return data[p >> 32]; }
static void mix_setrunpos(mix_voice *v, mix_runpos p) { mix_setpos64(v, p); }
#endif

// One run of two voices, and of one.
template <mix_sink_kind Sink>
[[gnu::noinline]] static void mix_pair_run(mix_voice *a, mix_voice *b, uint32_t ga, uint32_t gb, int32_t *acc,
                                           int16_t *out, int n) {
    const int8_t *da = a->data, *db = b->data;
    mix_runpos p = mix_runpos_of(a), q = mix_runpos_of(b);
    const mix_runpos sa = mix_runstep_of(a), sb = mix_runstep_of(b);
    for (int i = 0; i < n; i++) {
        p += sa;
        q += sb;
        mix_sink<Sink>(acc, out, i, mix_plainterm(ga, mix_runbyte(da, p)) + mix_plainterm(gb, mix_runbyte(db, q)));
    }
    mix_setrunpos(a, p);
    mix_setrunpos(b, q);
}

template <mix_sink_kind Sink>
static void mix_single_run(mix_voice *v, uint32_t gain, int32_t *acc, int16_t *out, int n) {
    const int8_t *d = v->data;
    mix_runpos p = mix_runpos_of(v);
    const mix_runpos s = mix_runstep_of(v);
    for (int i = 0; i < n; i++) {
        p += s;
        mix_sink<Sink>(acc, out, i, mix_plainterm(gain, mix_runbyte(d, p)));
    }
    mix_setrunpos(v, p);
}

// The same for the steps the period conversion makes: the low 8 bits of the
// fraction 0. Those 8 bits of a position then never change and never carry,
// so a position fits one register as a byte offset from a base pointer and
// the top 24 bits of the fraction (8.24), as long as the base moves on before
// the offset leaves its 8 bits. On a 32-bit core that is two registers fewer
// per voice than 32.32, and the pair loop runs without spills; a 64-bit core
// keeps a 32.32 position in one register anyway. A step of a byte or more (a
// voice pitched above the output rate) moves the base on more often.
constexpr bool mix_narrow_pays = sizeof(void *) == 4;
constexpr int32_t mix_narrow_steps = 128;

static bool mix_narrow(const mix_voice *v) {
    return mix_narrow_pays && v->step >= 0 && v->step < mix_narrow_steps && (v->stepfrac & 255) == 0;
}

static bool mix_pair_narrow(const mix_voice *a, const mix_voice *b) { return mix_narrow(a) && mix_narrow(b); }

// The 8.24 step of a narrow voice.
static uint32_t mix_step824(const mix_voice *v) { return (uint32_t)v->step << 24 | v->stepfrac >> 8; }

// The 8.24 loops read a voice's bytes as unsigned, which a load can index by
// the shifted position directly, and look the byte's contribution up: gain x
// the byte as signed, for every byte, made when the voice's gain changes.
// That is two instructions a voice-sample where a signed byte load, its
// index's shift and the multiply are three. A table for each active voice,
// and one for any other voice the loops are given.
struct mix_gaintable {
    uint32_t gain;
    bool made;
    uint32_t terms[256];
};
static mix_gaintable mix_gaintables[mix_maxvoices + 1];

static const uint8_t *mix_bytes(const mix_voice *v) { return reinterpret_cast<const uint8_t *>(v->data); }

static const uint32_t *mix_gainterms(const mix_voice *v, uint32_t gain) {
    const uintptr_t at = (uintptr_t)v - (uintptr_t)mix_active;
    const uintptr_t i =
        at % sizeof(mix_voice) == 0 && at / sizeof(mix_voice) < mix_maxvoices ? at / sizeof(mix_voice) : mix_maxvoices;
    mix_gaintable &t = mix_gaintables[i];
    if (!t.made || t.gain != gain) {
        uint32_t up = 0, down = 0u - 128u * gain;
        for (int b = 0; b < 128; b++, up += gain, down += gain) {
            t.terms[b] = up;
            t.terms[128 + b] = down;
        }
        t.gain = gain;
        t.made = true;
    }
    return t.terms;
}

// Passes to come that clip at once, without first trying unclipped: after a
// sum left the 16-bit range, a sound that clips is likely to go on doing so.
// It changes how fast a pass is, never what it writes.
constexpr int mix_clip_hold = 16;
static int mix_clip_passes;
static bool mix_clip_optimistic() { return mix_clip_passes == 0; }
static void mix_clip_seen() { mix_clip_passes = mix_clip_hold + 1; }

// Writes n output samples, sum() each (plus the accumulator's value when the
// sink adds), unclipped, and tells whether they all fitted 16 bits; when
// some did not, the clip is noted and the caller writes them again, clipped.
template <mix_sink_kind Sink, typename Sum>
static inline bool mix_out_unclipped(const int32_t *acc, int16_t *out, int n, Sum sum) {
    uint32_t over = 0;
#pragma GCC unroll 4
    for (int i = 0; i < n; i++) {
        uint32_t v = sum();
        if constexpr ((Sink & mix_sink_add) != 0) v += (uint32_t)acc[i];
        over |= v + 32768u;  // above 65535 for a sum outside -32768..32767
        out[i] = (int16_t)v;
    }
    if (over >> 16 == 0) return true;
    mix_clip_seen();
    return false;
}

// The chunk loops keep each instantiation a function of its own, which GCC
// would otherwise fold where two compile alike; clang (the fuzzer's and the
// browser's compiler) does not know the attribute.
#ifdef __clang__
#define MIX_NO_ICF
#else
#define MIX_NO_ICF [[gnu::no_icf]]
#endif

// Up to a chunk of samples from the bases p and q; f and g come back advanced.
template <mix_sink_kind Sink>
[[gnu::noinline]] MIX_NO_ICF static void mix_pair_chunk(const uint8_t *p, const uint8_t *q, uint32_t &f, uint32_t &g,
                                                        uint32_t sf, uint32_t sg, const uint32_t *ta,
                                                        const uint32_t *tb, int32_t *acc, int16_t *out, int n) {
    uint32_t x = f, y = g;
    // A clipped output is first written unclipped, with every sum's distance
    // above -32768 ORed together: only when some sum left the 16-bit range
    // (rare in music: the song clips no sample) is the chunk done again,
    // clipped, and the next passes clip at once for a while.
    if constexpr ((Sink & mix_sink_out) != 0 && (Sink & mix_sink_unclipped) == 0) {
        if (mix_clip_optimistic()) {
            if (mix_out_unclipped<Sink>(acc, out, n, [&] {
                    x += sf;
                    y += sg;
                    return ta[p[x >> 24]] + tb[q[y >> 24]];
                })) {
                f = x;
                g = y;
                return;
            }
            x = f;
            y = g;
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < n; i++) {
        x += sf;
        y += sg;
        mix_sink<Sink>(acc, out, i, ta[p[x >> 24]] + tb[q[y >> 24]]);
    }
    f = x;
    g = y;
}

// One voice alone, in the same form.
template <mix_sink_kind Sink>
[[gnu::noinline]] MIX_NO_ICF static void mix_single_chunk(const uint8_t *p, uint32_t &f, uint32_t sf,
                                                          const uint32_t *terms, int32_t *acc, int16_t *out, int n) {
    uint32_t x = f;
    // Unclipped first, as the pair's chunk does it.
    if constexpr ((Sink & mix_sink_out) != 0 && (Sink & mix_sink_unclipped) == 0) {
        if (mix_clip_optimistic()) {
            if (mix_out_unclipped<Sink>(acc, out, n, [&] {
                    x += sf;
                    return terms[p[x >> 24]];
                })) {
                f = x;
                return;
            }
            x = f;
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < n; i++) {
        x += sf;
        mix_sink<Sink>(acc, out, i, terms[p[x >> 24]]);
    }
    f = x;
}

// A narrow voice through a whole pass, runs and bounds included, with its
// position kept as the whole part and the 8.24 offset from it (below 2^24
// between pieces), so that a voice in a short loop, which meets its bound
// every few dozen samples, costs little more a run than the piece itself.
struct mix_narrowstate {
    mix_voice *v;
    const uint8_t *bytes;
    const uint32_t *terms;
    uint32_t whole, f, s;
    uint32_t last;  // the highest whole part mix_bound leaves alone
    bool none;      // no such part: a sample without loop and without bytes
    int run;        // samples it can still take as they are (0: to work out)
};

static void mix_narrow_load(mix_narrowstate &n) {
    n.bytes = mix_bytes(n.v);
    n.whole = n.v->pos;
    n.f = n.v->posfrac >> 8;
    n.s = mix_step824(n.v);
}

static void mix_narrow_store(const mix_narrowstate &n) {
    n.v->pos = n.whole;
    n.v->posfrac = n.f << 8 | (n.v->posfrac & 255);
}

static mix_narrowstate mix_narrow_start(mix_voice *v, uint32_t gain) {
    mix_narrowstate n;
    n.v = v;
    n.terms = mix_gainterms(v, gain);
    n.last = v->loop ? v->loopend : v->length - 1;
    n.none = !v->loop && v->length == 0;
    n.run = 0;
    mix_narrow_load(n);
    return n;
}

// How many of the next `remaining` samples the voice takes before one meets
// its bound (0: the next one does) or its offset would leave 32 bits. Within
// 255 bytes of the bound one division tells; farther, the offset's limit
// comes first, and shifts find one without a division (ARMv4T has no divide
// instruction): for a step of a byte or more, below 2^b bytes, 255 >> b
// steps (they stay below 255 bytes); for a shorter one 255, doubled (plus
// one) while the step doubled stays at most 0xff0000, which keeps the steps'
// sum at most 0xff000000. Steps stay below 128 bytes, so that it is at
// least one. A run that ends at that limit ends short of the bound, and is
// worked out again from where it ended.
static inline int mix_narrow_run(const mix_narrowstate &n, int remaining) {
    if (n.none || n.whole > n.last) return 0;
    const uint32_t room = n.last - n.whole;
    const uint32_t top = room < 255 ? ((room + 1) << 24) - 1 : UINT32_MAX;  // the highest offset allowed
    if ((uint64_t)n.f + (uint64_t)n.s * (uint32_t)remaining <= top) return remaining;
    if (room < 255) return (int)((top - n.f) / n.s);
    int most = 255;
    if (n.s >= 1u << 24)
        for (uint32_t whole = n.s >> 24; whole != 0; whole >>= 1) most >>= 1;
    else
        for (uint32_t twice = n.s << 1; twice <= 0xff0000 && most < remaining; twice <<= 1) most = 2 * most + 1;
    return most < remaining ? most : remaining;
}

static inline void mix_narrow_rebase(mix_narrowstate &n) {
    n.whole += n.f >> 24;
    n.f &= 0xffffff;
}

// The voice's next sample and its term: within its run, or, at its bound,
// stepped and bounded on the voice itself as the per-sample loop does it.
static inline uint32_t mix_narrow_sample(mix_narrowstate &n, bool at_bound) {
    if (at_bound) {
        mix_narrow_store(n);
        mix_step(n.v);
        mix_bound(n.v);
        mix_narrow_load(n);
    } else {
        n.f += n.s;
        mix_narrow_rebase(n);
    }
    return n.terms[n.bytes[n.whole]];
}

// A run left over after a piece of n samples holds for the rest: the bound
// and the offset's limit are as far as they were.
template <mix_sink_kind Sink>
static void mix_pair_pass_narrow(mix_voice *a, mix_voice *b, uint32_t ga, uint32_t gb, int32_t *acc, int16_t *out,
                                 int count) {
    mix_narrowstate x = mix_narrow_start(a, ga), y = mix_narrow_start(b, gb);
    for (int k = 0; k < count;) {
        if (x.run == 0) x.run = mix_narrow_run(x, count - k);
        if (y.run == 0) y.run = mix_narrow_run(y, count - k);
        const int n = x.run < y.run ? x.run : y.run;
        if (n > 0) {
            mix_pair_chunk<Sink>(x.bytes + x.whole, y.bytes + y.whole, x.f, y.f, x.s, y.s, x.terms, y.terms, acc + k,
                                 mix_outat<Sink>(out, k), n);
            mix_narrow_rebase(x);
            mix_narrow_rebase(y);
            x.run -= n;
            y.run -= n;
            k += n;
        } else {
            uint32_t t = mix_narrow_sample(x, x.run == 0);
            t += mix_narrow_sample(y, y.run == 0);
            mix_sink<Sink>(acc, out, k++, t);
            if (x.run > 0) x.run--;
            if (y.run > 0) y.run--;
        }
    }
    mix_narrow_store(x);
    mix_narrow_store(y);
}

template <mix_sink_kind Sink>
static void mix_single_pass_narrow(mix_voice *v, uint32_t gain, int32_t *acc, int16_t *out, int count) {
    mix_narrowstate x = mix_narrow_start(v, gain);
    for (int k = 0; k < count;) {
        const int n = mix_narrow_run(x, count - k);
        if (n > 0) {
            mix_single_chunk<Sink>(x.bytes + x.whole, x.f, x.s, x.terms, acc + k, mix_outat<Sink>(out, k), n);
            mix_narrow_rebase(x);
            k += n;
        } else {
            mix_sink<Sink>(acc, out, k++, mix_narrow_sample(x, true));
        }
    }
    mix_narrow_store(x);
}

#ifdef MIX_GATHER
static bool mix_gather_detect() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
bool mix_gather = mix_gather_detect();

// With AVX2 a run of a voice goes eight output samples at a time: its eight
// 32.32 positions in 64-bit lanes, moved on by eight steps each time (the
// same wrapping sums as one step at a time), their whole parts taken out in
// order, and one gather for the eight bytes. A gather reads whole words: it
// reads the aligned word that holds the byte, which never leaves the
// sample's memory page, and shifts the byte out of it.
#define MIX_AVX2 [[gnu::target("avx2")]]

struct mix_lanes {
    __m256i lo, hi;        // positions of samples 0, 1, 4, 5 and 2, 3, 6, 7
    __m256i step8;         // eight steps
    __m256i gain;          // in each 32-bit lane
    const int32_t *words;  // the aligned word that holds the sample's first byte
};

// Lanes of the positions after 1 to 8 steps from p, counted from the aligned
// word (a whole part at most the sample's length plus 3, far from wrapping).
MIX_AVX2 static inline mix_lanes mix_lanes_of(const mix_voice *v, uint64_t p, uint64_t s, uint32_t gain) {
    const uintptr_t skew = (uintptr_t)v->data & 3;
    const uint64_t q = p + ((uint64_t)skew << 32);
    mix_lanes l;
    l.lo =
        _mm256_set_epi64x((long long)(q + 6 * s), (long long)(q + 5 * s), (long long)(q + 2 * s), (long long)(q + s));
    l.hi = _mm256_set_epi64x((long long)(q + 8 * s), (long long)(q + 7 * s), (long long)(q + 4 * s),
                             (long long)(q + 3 * s));
    l.step8 = _mm256_set1_epi64x((long long)(8 * s));
    l.gain = _mm256_set1_epi32((int)gain);
    l.words = reinterpret_cast<const int32_t *>((uintptr_t)v->data - skew);
    return l;
}

// The next eight terms, gain x byte, of the lanes in mask (the others 0,
// their bytes not read); the lanes move on by eight samples.
MIX_AVX2 static inline __m256i mix_lanes_terms(mix_lanes &l, __m256i mask) {
    // The odd (high) halves of the 64-bit lanes of lo and hi, in sample order.
    const __m256i at =
        _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(l.lo), _mm256_castsi256_ps(l.hi), 0xdd));
    const __m256i word = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int *>(l.words),
                                                     _mm256_srli_epi32(at, 2), mask, 4);
    // Byte k of a little-endian word to the top, then down with its sign.
    const __m256i up = _mm256_slli_epi32(_mm256_andnot_si256(at, _mm256_set1_epi32(3)), 3);
    const __m256i byte = _mm256_srai_epi32(_mm256_sllv_epi32(word, up), 24);
    l.lo = _mm256_add_epi64(l.lo, l.step8);
    l.hi = _mm256_add_epi64(l.hi, l.step8);
    return _mm256_mullo_epi32(byte, l.gain);
}

// The terms t into acc's lanes in mask.
template <mix_sink_kind Sink>
MIX_AVX2 static inline void mix_lanes_sink(int32_t *acc, __m256i t, __m256i mask) {
    if constexpr (Sink == mix_sink_add) t = _mm256_add_epi32(t, _mm256_maskload_epi32(acc, mask));
    _mm256_maskstore_epi32(acc, mask, t);
}

MIX_AVX2 static inline __m256i mix_lanes_all() { return _mm256_set1_epi32(-1); }

// The first count lanes (at most 8).
MIX_AVX2 static inline __m256i mix_lanes_first(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// A run of n samples of one voice, or of two, that only stores or adds:
// eight at a time, the last few through a mask.
template <mix_sink_kind Sink>
MIX_AVX2 static void mix_single_run_gather(mix_voice *v, uint32_t gain, int32_t *acc, int n) {
    const uint64_t s = mix_step64(v);
    mix_lanes l = mix_lanes_of(v, mix_pos64(v), s, gain);
    int i = 0;
    for (; i + 8 <= n; i += 8) mix_lanes_sink<Sink>(acc + i, mix_lanes_terms(l, mix_lanes_all()), mix_lanes_all());
    if (i < n) {
        const __m256i m = mix_lanes_first(n - i);
        mix_lanes_sink<Sink>(acc + i, mix_lanes_terms(l, m), m);
    }
    mix_setpos64(v, mix_pos64(v) + (uint64_t)n * s);
}

template <mix_sink_kind Sink>
MIX_AVX2 static void mix_pair_run_gather(mix_voice *a, mix_voice *b, uint32_t ga, uint32_t gb, int32_t *acc, int n) {
    const uint64_t sa = mix_step64(a), sb = mix_step64(b);
    mix_lanes la = mix_lanes_of(a, mix_pos64(a), sa, ga), lb = mix_lanes_of(b, mix_pos64(b), sb, gb);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i all = mix_lanes_all();
        mix_lanes_sink<Sink>(acc + i, _mm256_add_epi32(mix_lanes_terms(la, all), mix_lanes_terms(lb, all)), all);
    }
    if (i < n) {
        const __m256i m = mix_lanes_first(n - i);
        mix_lanes_sink<Sink>(acc + i, _mm256_add_epi32(mix_lanes_terms(la, m), mix_lanes_terms(lb, m)), m);
    }
    mix_setpos64(a, mix_pos64(a) + (uint64_t)n * sa);
    mix_setpos64(b, mix_pos64(b) + (uint64_t)n * sb);
}

// Whether a run goes through the gathers: runs of a few samples cost less
// one at a time, and a sample of 2 GB or more would leave the lanes' range.
template <mix_sink_kind Sink>
static bool mix_gathers(const mix_voice *v, int n) {
    return (Sink == mix_sink_store || Sink == mix_sink_add) && mix_gather && n >= 8 && v->length < 0x80000000u;
}
#else
template <mix_sink_kind Sink>
static bool mix_gathers(const mix_voice *, int) {
    return false;
}
template <mix_sink_kind Sink>
static void mix_single_run_gather(mix_voice *, uint32_t, int32_t *, int) {}
template <mix_sink_kind Sink>
static void mix_pair_run_gather(mix_voice *, mix_voice *, uint32_t, uint32_t, int32_t *, int) {}
#endif

// One voice over a pass, run by run.
template <mix_sink_kind Sink>
static void mix_mono_plain_to(mix_voice *v, int32_t *acc, int16_t *out, int count, uint32_t gain) {
    if (mix_narrow(v)) {
        mix_single_pass_narrow<Sink>(v, gain, acc, out, count);
        return;
    }
    int k = 0;
    while (k < count) {
        int n = mix_runlength(v, count - k);
        if (mix_gathers<Sink>(v, n)) {
            mix_single_run_gather<Sink>(v, gain, acc + k, n);
        } else {
            mix_single_run<Sink>(v, gain, acc + k, mix_outat<Sink>(out, k), n);
        }
        k += n;
        if (k == count) break;
        mix_step(v);
        mix_bound(v);
        mix_sink<Sink>(acc, out, k++, mix_plainterm(gain, v->data[v->pos]));
    }
}

// Two voices in one sweep over the samples, the song's common case: runs end
// where either voice reaches a bound, and at that sample the other voice
// steps as usual. The sums wrap as the two separate adds would.
template <mix_sink_kind Sink>
static void mix_mono_plain_pair(mix_voice *a, mix_voice *b, int32_t *acc, int16_t *out, int count, uint32_t ga,
                                uint32_t gb) {
    if (mix_pair_narrow(a, b)) {
        mix_pair_pass_narrow<Sink>(a, b, ga, gb, acc, out, count);
        return;
    }
    // A voice that did not reach its bound keeps its run, less the samples
    // taken: only the other's run is worked out again (-1: to work out).
    int k = 0, na = -1, nb = -1;
    while (k < count) {
        if (na < 0) na = mix_runlength(a, count - k);
        if (nb < 0) nb = mix_runlength(b, count - k);
        int n = na < nb ? na : nb;
        if (mix_gathers<Sink>(a, n) && mix_gathers<Sink>(b, n))
            mix_pair_run_gather<Sink>(a, b, ga, gb, acc + k, n);
        else
            mix_pair_run<Sink>(a, b, ga, gb, acc + k, mix_outat<Sink>(out, k), n);
        k += n;
        if (k == count) break;
        uint32_t t = mix_plainsample(a, na == n, ga);
        t += mix_plainsample(b, nb == n, gb);
        mix_sink<Sink>(acc, out, k++, t);
        na = na == n ? -1 : na - n - 1;
        nb = nb == n ? -1 : nb - n - 1;
    }
}

void mix_mono_plain(mix_voice *v, int32_t *acc, int count, uint32_t gain) {
    mix_mono_plain_to<mix_sink_add>(v, acc, nullptr, count, gain);
}

void mix_mono_interp(mix_voice *v, int32_t *acc, int count, uint32_t gain) {
    mix_mono_interp_to<mix_sink_add>(v, acc, nullptr, count, gain);
}

void mix_stereo_plain(mix_voice *v, int32_t *acc, int count, uint32_t lgain, uint32_t rgain) {
    const int8_t *d = v->data;
    mix_runs(v, count, [=](int k, uint32_t i0, uint32_t, uint32_t) {
        mix_add(&acc[2 * k], mix_plainterm(lgain, d[i0]));
        mix_add(&acc[2 * k + 1], mix_plainterm(rgain, d[i0]));
    });
}

void mix_stereo_interp(mix_voice *v, int32_t *acc, int count, uint32_t lgain, uint32_t rgain) {
    const int8_t *d = v->data;
    mix_runs(v, count, [=](int k, uint32_t i0, uint32_t i1, uint32_t f) {
        mix_add(&acc[2 * k], mix_interpterm(lgain, d[i0], d[i1], f));
        mix_add(&acc[2 * k + 1], mix_interpterm(rgain, d[i0], d[i1], f));
    });
}

// Voices the passes work on: the setting, kept within the voice table.
static int mix_passvoices() {
    return mix_activechannels < 0 ? 0 : mix_activechannels > mix_maxvoices ? mix_maxvoices : mix_activechannels;
}

static bool mix_silent(const mix_voice *v) {
    return v->length == 0 || v->volume == 0 || !v->data || v->data == mix_silence;
}

// The loops of a mono pass for one voice and for two, by sink kind: the
// one place where the kind, chosen per voice at run time, picks the code.
struct mix_monoloops {
    void (*single)(mix_voice *v, int32_t *acc, int16_t *out, int count, uint32_t gain);
    void (*pair)(mix_voice *a, mix_voice *b, int32_t *acc, int16_t *out, int count, uint32_t ga, uint32_t gb);
};
template <mix_sink_kind Sink>
constexpr mix_monoloops mix_plain = {mix_mono_plain_to<Sink>, mix_mono_plain_pair<Sink>};
static const mix_monoloops mix_plainloops[] = {mix_plain<mix_sink_store>,
                                               mix_plain<mix_sink_add>,
                                               mix_plain<mix_sink_out>,
                                               mix_plain<mix_sink_add_out>,
                                               {nullptr, nullptr},
                                               {nullptr, nullptr},
                                               mix_plain<mix_sink_out_unclipped>,
                                               mix_plain<mix_sink_add_out_unclipped>};
// Interpolating voices go one by one and never write the output.
static const mix_monoloops mix_interploops[] = {{mix_mono_interp_to<mix_sink_store>, nullptr},
                                                {mix_mono_interp_to<mix_sink_add>, nullptr}};

// A pass longer than the accumulator is mixed in accumulator-sized pieces
// after one hand-over; the voices advance exactly as in one long pass.
void sd_mix_mono(void *buf, int count, int sixteen) {
    if (mix_clip_passes > 0) mix_clip_passes--;
    int voices = mix_passvoices();
    for (int i = 0; i < voices; i++) mix_takevoice(&mix_voices[i], &mix_active[i]);
    for (int done = 0; done < count;) {
        int n = count - done < mix_accumsize ? count - done : mix_accumsize;
        mix_voice *heard[mix_maxvoices];
        uint32_t gains[mix_maxvoices];
        int nheard = 0;
        uint64_t reach = 0;
        for (int i = 0; i < voices; i++) {
            mix_voice *v = &mix_active[i];
            if (mix_silent(v)) continue;
            heard[nheard] = v;
            gains[nheard] = (uint32_t)v->volume * (uint32_t)mix_mainvolume * 255u / 8064u;
            reach += (uint64_t)gains[nheard++] * mix_voicepeak(v);
        }
        // When the gains times the largest bytes the voices can read add up
        // to no more than 32767, no sum leaves the 16-bit range: the output
        // then needs no clipping.
        const int unclipped = reach <= 32767 ? mix_sink_unclipped : 0;
        bool filled = false, written = false;
        int16_t *out = sixteen ? (int16_t *)buf + done : nullptr;
        for (int i = 0; i < nheard;) {
            // Plain voices go two by two; the ones that end the pass write a
            // 16-bit output themselves, unless a hook wants the accumulator.
            const bool pair = !mix_interpolate && i + 1 < nheard;
            const bool last = !mix_interpolate && mix_clip_in_loop && out && !mix_monohook && i + 2 >= nheard;
            const int sink = (filled ? mix_sink_add : 0) | (last ? mix_sink_out | unclipped : 0);
            const mix_monoloops &loops = mix_interpolate ? mix_interploops[sink] : mix_plainloops[sink];
            if (pair)
                loops.pair(heard[i], heard[i + 1], mix_accum, out, n, gains[i], gains[i + 1]);
            else
                loops.single(heard[i], mix_accum, out, n, gains[i]);
            i += pair ? 2 : 1;
            filled = true;
            written = last;
        }
        if (!filled) std::memset(mix_accum, 0, sizeof(int32_t) * (size_t)n);
        if (mix_monohook) mix_monohook(mix_accum, n);
        if (!written) {
            if (sixteen)
                mix_out16((int16_t *)buf + done, mix_accum, n);
            else
                mix_out8((uint8_t *)buf + done, mix_accum, n);
        }
        done += n;
    }
}

void sd_mix_stereo(void *buf, int count, int sixteen) {
    int voices = mix_passvoices();
    for (int i = 0; i < voices; i++) mix_takevoice(&mix_voices[i], &mix_active[i]);
    for (int done = 0; done < count;) {
        int n = count - done < mix_accumsize / 2 ? count - done : mix_accumsize / 2;
        std::memset(mix_accum, 0, sizeof(int32_t) * 2 * (size_t)n);
        for (int i = 0; i < voices; i++) {
            mix_voice *v = &mix_active[i];
            if (mix_silent(v)) continue;
            uint32_t vol = (uint32_t)v->volume, mv = (uint32_t)mix_mainvolume;
            uint32_t lgain = vol * (255u - (uint32_t)v->pan) * mv / 8064u;
            uint32_t rgain = vol * (uint32_t)v->pan * mv / 8064u;
            if (mix_interpolate)
                mix_stereo_interp(v, mix_accum, n, lgain, rgain);
            else
                mix_stereo_plain(v, mix_accum, n, lgain, rgain);
        }
        if (sixteen)
            mix_out16_stereo((int16_t *)buf + 2 * done, mix_accum, n);
        else
            mix_out8_stereo((uint8_t *)buf + 2 * done, mix_accum, n);
        done += n;
    }
}
