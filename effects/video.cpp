// The one-bit animation player and its file loader.
#include "effects/video.h"
#include "effects/words.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

float video_spd = 1.0f;
float video_dir = 1.0f;
static int32_t video_last_time = 0;         // time of the previous show_video, any clip
constexpr int32_t video_lit = 254;          // the bit table's level of a set bit
static uint8_t *video_bit_table = nullptr;  // 256 entries of 8 grey levels, made on first use
// The cross-fade of the current show_video: level l of the frame below the
// position counts floor_weights[l], of the frame above ceil_weights[l].
static uint8_t video_floor_weights[256];
static uint8_t video_ceil_weights[256];

void video_reset() {
    video_spd = 1.0f;
    video_dir = 1.0f;
    video_last_time = 0;
}

int32_t video_previous_time() { return video_last_time; }

void video_set_previous_time(int32_t time) { video_last_time = time; }

int32_t video_weighted_pixel(bool lit_below, bool lit_above) {
    return video_floor_weights[lit_below ? video_lit : 0] + video_ceil_weights[lit_above ? video_lit : 0];
}

void video_turn_direction() { video_dir = -video_dir; }

void video_zero_frame(video_record *v) { v->position = 0.0f; }

void set_video_spd(float speed) { video_spd = speed; }

uint8_t *init_bit_table() {
    uint8_t *table = static_cast<uint8_t *>(std::malloc(2048));
    if (!table) return nullptr;
    std::memset(table, 0, 2048);
    for (int32_t v = 0; v < 256; v++)
        for (int32_t k = 0; k < 8; k++)
            if (v & (1 << k)) table[8 * v + k] = video_lit;
    return table;
}

int32_t video_cycle_frame(double k, double count) {
    // A position driven below the single wrap (a long step backwards) leaves
    // a negative remainder; bring it into the cycle instead of indexing
    // before the clip.
    if (k < 0.0) k += count;
    float f = static_cast<float>(k + k);
    if (f >= static_cast<float>(count)) f = static_cast<float>(2.0 * count - f - 1.0);
    return static_cast<int32_t>(f);
}

// The position only ever changes here; the arithmetic is double precision
// on float operands and the result is kept as a float, so playback drifts
// exactly the same way on every machine.
static void video_advance(video_record *v, int32_t time) {
    // Wrapping subtraction: a time that jumps across the int range still
    // gives the short step it really is.
    int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(video_last_time));
    video_last_time = time;
    double step = static_cast<double>(video_spd) * static_cast<double>(video_dir);
    step = step * 0.025;
    step = step * static_cast<double>(static_cast<float>(elapsed));
    v->position = static_cast<float>(step + static_cast<double>(v->position));
    if (v->position < 0.0f)
        v->position = static_cast<float>(static_cast<double>(v->position) + v->frame_count * 1000.0);
}

// Per call the fraction becomes two byte tables, so the pixel loop below is
// two lookups and an add. The bit table holds the levels 0 and video_lit
// only, so only their entries are worked out: each is a software floating
// point multiply and conversion on the device, where all 256 entries cost
// some 30,000 cycles a frame. Entry 0 is 0 at every fraction.
static void video_build_weights(float frac) {
    double w = 1.0 - static_cast<double>(frac);
    video_floor_weights[video_lit] = static_cast<uint8_t>(static_cast<uint32_t>(video_lit * w));
    video_ceil_weights[video_lit] = static_cast<uint8_t>(static_cast<uint32_t>(static_cast<float>(video_lit) * frac));
}

// The pixel loops: two weight-table lookups and an add per pixel.
static void video_blend_pixels(uint8_t *dst, const uint8_t *lo, const uint8_t *hi, int32_t mode) {
    const uint8_t *bits = video_bit_table;
    if (mode) {
        for (int32_t i = 0; i < video_frame_bytes; i++, dst += 8) {
            const uint8_t *a = bits + 8 * lo[i], *b = bits + 8 * hi[i];
            for (int32_t k = 0; k < 8; k++)
                dst[k] = static_cast<uint8_t>(video_floor_weights[a[k]] + video_ceil_weights[b[k]]);
        }
    } else {
        for (int32_t i = 0; i < video_frame_bytes; i++, dst += 8) {
            const uint8_t *a = bits + 8 * lo[i], *b = bits + 8 * hi[i];
            for (int32_t k = 0; k < 8; k++) {
                int32_t sum = video_floor_weights[a[k]] + video_ceil_weights[b[k]] + dst[k];
                dst[k] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
            }
        }
    }
}

// The weighted levels of the four pixels that a nibble of the floor frame's
// byte and the same nibble of the ceiling frame's stand for, four to a word
// in memory order: entry n | m << 4 for floor nibble n and ceiling nibble m,
// the pixel of bit k in byte k. The low and the high nibbles of a byte read
// the same table. Rebuilt at every call.
static uint32_t video_nibbles[256];
// The table through a pointer the compiler cannot see through, so the pixel
// loop keeps it in a register of its own.
static const uint32_t *volatile video_nibbles_at = video_nibbles;

// Fills the table from the bit table and the weights; false when some floor
// and ceiling level add up beyond a byte, so that the four pixels of a word
// cannot be added in one go.
static bool video_build_nibbles() {
    const uint8_t *bits = video_bit_table;
    uint32_t floor_levels[16], ceil_levels[16];
    int32_t floor_max = 0, ceil_max = 0;
    for (int32_t n = 0; n < 16; n++) {
        uint8_t f[4], c[4];
        for (int32_t k = 0; k < 4; k++) {
            f[k] = video_floor_weights[bits[8 * n + k]];
            c[k] = video_ceil_weights[bits[8 * n + k]];
            floor_max = std::max<int32_t>(floor_max, f[k]);
            ceil_max = std::max<int32_t>(ceil_max, c[k]);
        }
        std::memcpy(&floor_levels[n], f, 4);
        std::memcpy(&ceil_levels[n], c, 4);
    }
    if (floor_max + ceil_max > 255) return false;
    for (int32_t m = 0; m < 16; m++)
        for (int32_t n = 0; n < 16; n++) video_nibbles[n | m << 4] = floor_levels[n] + ceil_levels[m];
    return true;
}

// A frame byte's eight pixels come from one table lookup per half; in add
// mode they are added to the destination with a cap per lane, and a half with
// no lit pixel leaves it as it is.
void video_blend(uint8_t *dst, const uint8_t *lo, const uint8_t *hi, int32_t mode) {
    if (!words_aligned(dst) || !video_build_nibbles()) {
        video_blend_pixels(dst, lo, hi, mode);
        return;
    }
    const uint32_t *levels = video_nibbles_at;
    const uint8_t *const end = lo + video_frame_bytes;
    if (mode) {
        for (; lo != end; lo++, hi++, dst += 8) {
            const uint32_t a = *lo, b = *hi;
            words_store(dst, levels[(a & 15) | (b & 15) << 4]);
            words_store(dst + 4, levels[a >> 4 | (b & 0xf0)]);
        }
    } else {
        for (; lo != end; lo++, hi++, dst += 8) {
            const uint32_t a = *lo, b = *hi;
            if (const uint32_t left = levels[(a & 15) | (b & 15) << 4])
                words_store(dst, words_add_capped(words_load(dst), left));
            if (const uint32_t right = levels[a >> 4 | (b & 0xf0)])
                words_store(dst + 4, words_add_capped(words_load(dst + 4), right));
        }
    }
}

bool video_prepare(video_record *v, int32_t time, const uint8_t **lo, const uint8_t **hi) {
    if (!video_bit_table) video_bit_table = init_bit_table();
    video_advance(v, time);
    if (!video_bit_table || !v->frames || v->frame_count <= 0) return false;

    double p = v->position;
    double n = v->frame_count;
    *lo = v->frames + video_frame_bytes * video_cycle_frame(std::fmod(std::floor(p), n), n);
    *hi = v->frames + video_frame_bytes * video_cycle_frame(std::fmod(std::ceil(p), n), n);
    float frac = static_cast<float>(p - std::floor(p));
    video_build_weights(frac);
    return true;
}

const uint32_t *video_nibble_levels() { return video_build_nibbles() ? video_nibbles : nullptr; }

void show_video(uint8_t *dst, video_record *v, int32_t time, int32_t mode) {
    const uint8_t *lo, *hi;
    if (video_prepare(v, time, &lo, &hi)) video_blend(dst, lo, hi, mode);
}

// The size by seeking to the end; -1 when the file cannot be opened or sought.
static int64_t video_file_bytes(const char *path) {
    FILE *f = std::fopen(path, "rb");
    if (!f) return -1;
    int64_t size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    return size;
}

int64_t file_size(const char *path) {
    int64_t size = video_file_bytes(path);
    if (size < 0) std::printf("    error opening %s!\n", path);
    return size;
}

// Leaves the record without frames; the message names the file and, past
// the open itself, what went wrong with it.
static int32_t video_load_failed(video_record *v, const char *path, uint8_t *block, const char *problem) {
    std::free(block);
    if (problem)
        std::printf("    error opening %s: %s!\n", path, problem);
    else
        std::printf("    error opening %s!\n", path);
    v->frames = nullptr;
    v->frame_count = 0;
    return 0;
}

int32_t load_video(video_record *v, const char *path) {
    FILE *f = std::fopen(path, "rb");
    if (!f) return video_load_failed(v, path, nullptr, nullptr);
    // A directory opens too, and seeking to its end gives no size.
    struct stat st;
    bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    int64_t size = -1;
    if (regular && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    char problem[96];
    if (!regular) return video_load_failed(v, path, nullptr, "not a regular file");
    if (size < 0) return video_load_failed(v, path, nullptr, "cannot find its size");
    if (size > video_file_max_bytes) {
        std::snprintf(problem, sizeof problem, "%lld bytes, more than the %lld a clip may have",
                      static_cast<long long>(size), static_cast<long long>(video_file_max_bytes));
        return video_load_failed(v, path, nullptr, problem);
    }

    // One block for the whole file; a trailing partial frame is read along
    // with the rest but never shown.
    uint8_t *block = nullptr;
    if (size > 0) {
        block = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(size)));
        if (!block) {
            std::snprintf(problem, sizeof problem, "no memory for its %lld bytes", static_cast<long long>(size));
            return video_load_failed(v, path, nullptr, problem);
        }
        f = std::fopen(path, "rb");
        if (!f) return video_load_failed(v, path, block, nullptr);
        size_t got = std::fread(block, 1, static_cast<size_t>(size), f);
        std::fclose(f);
        if (got != static_cast<size_t>(size)) {
            std::snprintf(problem, sizeof problem, "read %zu of its %lld bytes", got, static_cast<long long>(size));
            return video_load_failed(v, path, block, problem);
        }
    }
    v->frames = block;
    v->frame_count = static_cast<int32_t>(size / video_frame_bytes);
    return 1;
}
