// The yardstick of modrender's whole-process cost: libxmp renders a module
// file to a mono 16-bit WAV, nearest neighbour, for a given number of
// frames, as modrender renders it (bench/instructions.sh counts both).
//   xmprender IN.mod OUT.wav FRAMES [RATE]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <xmp.h>

// Shifts pick the bytes out lowest first, so the header is little-endian, as WAV wants it, on a
// host of either byte order.
static void put32(FILE *f, uint32_t v) {
    uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    std::fwrite(b, 1, 4, f);
}
static void put16(FILE *f, uint16_t v) {
    uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: xmprender IN.mod OUT.wav FRAMES [RATE]\n");
        return 2;
    }
    long frames = std::atol(argv[3]);
    int rate = argc > 4 ? std::atoi(argv[4]) : 44100;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module(ctx, argv[1]) != 0) {
        std::fprintf(stderr, "xmprender: cannot load %s\n", argv[1]);
        return 1;
    }
    FILE *out = std::fopen(argv[2], "wb");
    if (!out || frames <= 0 || xmp_start_player(ctx, rate, XMP_FORMAT_MONO) != 0) {
        std::fprintf(stderr, "xmprender: cannot render to %s\n", argv[2]);
        return 1;
    }
    // libxmp takes the interpolation setting only while a player is running, so this follows
    // xmp_start_player.
    xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
    uint32_t bytes = (uint32_t)frames * 2;
    std::fwrite("RIFF", 1, 4, out);
    // After this field come 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data chunk's head,
    // 36 in all: 1000 frames give 2000 data bytes and 2036 here.
    put32(out, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, out);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, (uint32_t)rate);
    put32(out, (uint32_t)rate * 2);
    put16(out, 2);
    put16(out, 16);
    std::fwrite("data", 1, 4, out);
    put32(out, bytes);
    static int16_t buf[4096];
    for (long done = 0; done < frames;) {
        long n = frames - done < 4096 ? frames - done : 4096;
        // The final 0 turns off libxmp's loop check, so a module shorter than FRAMES starts over
        // and still fills each block.
        xmp_play_buffer(ctx, buf, (int)(n * 2), 0);
        std::fwrite(buf, 2, (size_t)n, out);
        done += n;
    }
    std::fclose(out);
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return 0;
}
