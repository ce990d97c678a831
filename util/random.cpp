#include "util/random.h"

namespace {

// glibc's TYPE_3 generator: an additive feedback generator over 31 words,
// x[i] = x[i-3] + x[i-31] (mod 2^32), returning the top 31 bits.
constexpr int words = 31, separation = 3;

struct generator {
    uint32_t x[words];
    int front, rear;  // x[front] += x[rear] makes the next value
};

constexpr int32_t next_value(generator &g) {
    g.x[g.front] += g.x[g.rear];
    int32_t value = (int32_t)(g.x[g.front] >> 1);
    g.front = g.front + 1 == words ? 0 : g.front + 1;
    g.rear = g.rear + 1 == words ? 0 : g.rear + 1;
    return value;
}

// Fills the words with 16807^i * seed mod (2^31 - 1) by Schrage's method,
// on the seed taken as a signed 32-bit number, then stirs 310 times.
constexpr generator seeded(uint32_t seed) {
    generator g{};
    if (seed == 0) seed = 1;
    int32_t word = (int32_t)seed;
    g.x[0] = (uint32_t)word;
    for (int i = 1; i < words; i++) {
        int32_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        g.x[i] = (uint32_t)word;
    }
    g.front = separation;
    g.rear = 0;
    for (int i = 0; i < 10 * words; i++) next_value(g);
    return g;
}

constexpr generator fresh = seeded(1);
generator state = fresh;

}  // namespace

void random_seed(uint32_t seed) { state = seeded(seed); }

void random_reset() { state = fresh; }

int32_t random_next() { return next_value(state); }
