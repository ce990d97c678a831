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
static uint8_t *video_bit_table = nullptr;  // 256 entries of 8 grey levels, made on first use
// The cross-fade of the current show_video: level l of the frame below the
// position counts floor_weights[l], of the frame above ceil_weights[l].
static uint8_t video_floor_weights[256];
static uint8_t video_ceil_weights[256];

void video_reset() {
    for (video_record &v : videot) v.position = 0.0f;
    video_spd = 1.0f;
    video_dir = 1.0f;
    video_last_time = 0;
}

int32_t video_previous_time() { return video_last_time; }

void video_set_previous_time(int32_t time) { video_last_time = time; }

int32_t video_weighted_pixel(bool lit_below, bool lit_above) {
    return video_floor_weights[lit_below ? 254 : 0] + video_ceil_weights[lit_above ? 254 : 0];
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
            if (v & (1 << k)) table[8 * v + k] = 254;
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
// two lookups and an add.
static void video_build_weights(float frac) {
    double w = 1.0 - static_cast<double>(frac);
    for (int32_t i = 0; i < 256; i++) {
        video_floor_weights[i] = static_cast<uint8_t>(static_cast<uint32_t>(i * w));
        video_ceil_weights[i] = static_cast<uint8_t>(static_cast<uint32_t>(static_cast<float>(i) * frac));
    }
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

// The weighted pixels of each half of a frame byte, four to a word: entry n
// of a low table holds the levels of the pixels 8b..8b + 3 that a low nibble
// n stands for, a high table those of 8b + 4..8b + 7. Rebuilt at every call.
static uint32_t video_floor_lo[16], video_floor_hi[16], video_ceil_lo[16], video_ceil_hi[16];
// The same tables through pointers the compiler cannot see through, so the
// pixel loop keeps each in a register of its own instead of working every
// lookup out from a base shared with the others.
static const uint32_t *volatile video_floor_lo_at = video_floor_lo, *volatile video_floor_hi_at = video_floor_hi;
static const uint32_t *volatile video_ceil_lo_at = video_ceil_lo, *volatile video_ceil_hi_at = video_ceil_hi;

// Fills the tables from the bit table and the weights; false when some floor
// and ceiling level add up beyond a byte, so that the four pixels of a word
// cannot be added in one go.
static bool video_build_nibbles() {
    const uint8_t *bits = video_bit_table;
    int32_t floor_max = 0, ceil_max = 0;
    for (int32_t n = 0; n < 16; n++) {
        uint8_t f_lo[4], f_hi[4], c_lo[4], c_hi[4];
        for (int32_t k = 0; k < 4; k++) {
            f_lo[k] = video_floor_weights[bits[8 * n + k]];
            f_hi[k] = video_floor_weights[bits[8 * (n << 4) + 4 + k]];
            c_lo[k] = video_ceil_weights[bits[8 * n + k]];
            c_hi[k] = video_ceil_weights[bits[8 * (n << 4) + 4 + k]];
            floor_max = std::max<int32_t>(floor_max, std::max(f_lo[k], f_hi[k]));
            ceil_max = std::max<int32_t>(ceil_max, std::max(c_lo[k], c_hi[k]));
        }
        std::memcpy(&video_floor_lo[n], f_lo, 4);
        std::memcpy(&video_floor_hi[n], f_hi, 4);
        std::memcpy(&video_ceil_lo[n], c_lo, 4);
        std::memcpy(&video_ceil_hi[n], c_hi, 4);
    }
    return floor_max + ceil_max <= 255;
}

// A frame byte's eight pixels come from two nibble lookups per frame and one
// word add per half; in add mode the sum is added to the destination with a
// cap per lane, and a half with no lit pixel leaves it as it is.
void video_blend(uint8_t *dst, const uint8_t *lo, const uint8_t *hi, int32_t mode) {
    if (!words_aligned(dst) || !video_build_nibbles()) {
        video_blend_pixels(dst, lo, hi, mode);
        return;
    }
    const uint32_t *floor_lo = video_floor_lo_at, *floor_hi = video_floor_hi_at;
    const uint32_t *ceil_lo = video_ceil_lo_at, *ceil_hi = video_ceil_hi_at;
    const uint8_t *const end = lo + video_frame_bytes;
    if (mode) {
        for (; lo != end; lo++, hi++, dst += 8) {
            const uint32_t a = *lo, b = *hi;
            words_store(dst, floor_lo[a & 15] + ceil_lo[b & 15]);
            words_store(dst + 4, floor_hi[a >> 4] + ceil_hi[b >> 4]);
        }
    } else {
        for (; lo != end; lo++, hi++, dst += 8) {
            const uint32_t a = *lo, b = *hi;
            if (const uint32_t left = floor_lo[a & 15] + ceil_lo[b & 15])
                words_store(dst, words_add_capped(words_load(dst), left));
            if (const uint32_t right = floor_hi[a >> 4] + ceil_hi[b >> 4])
                words_store(dst + 4, words_add_capped(words_load(dst + 4), right));
        }
    }
}

void show_video(uint8_t *dst, video_record *v, int32_t time, int32_t mode) {
    if (!video_bit_table) video_bit_table = init_bit_table();
    video_advance(v, time);
    if (!video_bit_table || !v->frames || v->frame_count <= 0) return;

    double p = v->position;
    double n = v->frame_count;
    const uint8_t *lo = v->frames + video_frame_bytes * video_cycle_frame(std::fmod(std::floor(p), n), n);
    const uint8_t *hi = v->frames + video_frame_bytes * video_cycle_frame(std::fmod(std::ceil(p), n), n);
    float frac = static_cast<float>(p - std::floor(p));
    video_build_weights(frac);
    video_blend(dst, lo, hi, mode);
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
