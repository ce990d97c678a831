/*
 * Encodes a picture in one of two ways, chosen at build time by ORVALIS_HAVE_PNG. With libpng,
 * rows stream through png_out_write into the output, and an error jumps back into png_write_rgb to
 * clean up. Without it, the whole file is built in memory before the output is opened. On success
 * both return what out_close reports.
 */
#include "tools/png.h"
#include "tools/outfile.h"
#include <csetjmp>

#ifdef ORVALIS_HAVE_PNG
#include <png.h>

static void png_out_write(png_structp png, png_bytep data, size_t bytes) {
    out_file *f = (out_file *)png_get_io_ptr(png);
    out_write(f, data, bytes);
    // png_error does not return: it jumps to the setjmp in png_write_rgb, so encoding stops at the
    // first failed write.
    if (f->error) png_error(png, "write failed");
}

// Nothing to do here, since out_close flushes.
static void png_out_flush(png_structp) {}

bool png_write_rgb(const std::string &path, const uint8_t *rgb, int32_t width, int32_t height, std::string *err) {
    out_file f;
    if (!out_open(&f, path, nullptr, err)) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        // Reached when creation failed or by a jump from any later libpng call, so both structures
        // are released here. With f.error set, out_close returns false and removes the temporary
        // file.
        png_destroy_write_struct(&png, &info);
        // A failed write has its reason; anything else is libpng's.
        if (f.error) return out_close(&f, err);
        out_abandon(&f);
        *err = "cannot write " + path + ": PNG encoding failed";
        return false;
    }
    png_set_write_fn(png, &f, png_out_write, png_out_flush);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; y++) png_write_row(png, (png_const_bytep)(rgb + (size_t)y * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out_close(&f, err);
}

#else

// Without libpng (the browser build) the pictures are still PNG files, with
// their image data stored rather than compressed: the same pixels, read by
// every viewer.
static uint32_t png_crc_table[256];

static uint32_t png_crc(uint32_t crc, const uint8_t *p, size_t n) {
    // Entry 0 is zero even in a filled table, so entry 1 tells whether it was built.
    if (!png_crc_table[1])
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            png_crc_table[i] = c;
        }
    for (size_t i = 0; i < n; i++) crc = png_crc_table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

static void put_be32(std::string &out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += (char)(v >> s);
}

static void put_chunk(std::string &out, const char *type, const std::string &data) {
    put_be32(out, (uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    out += body;
    // The checksum covers the type and the data but not the length, while the length counts the
    // data alone.
    put_be32(out, png_crc(0xffffffffu, (const uint8_t *)body.data(), body.size()) ^ 0xffffffffu);
}

bool png_write_rgb(const std::string &path, const uint8_t *rgb, int32_t width, int32_t height, std::string *err) {
    // Rows with filter 0, then a zlib stream of stored blocks.
    std::string raw;
    size_t row_bytes = (size_t)width * 3;
    for (int32_t y = 0; y < height; y++) {
        // Each row takes one byte more than its pixels: 7 bytes for a width of 2.
        raw += '\0';
        raw.append((const char *)rgb + (size_t)y * row_bytes, row_bytes);
    }
    std::string z = "\x78\x01";
    size_t at = 0;
    do {
        // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, and
        // only the second carries the last-block flag. The length goes low byte first, followed by
        // its complement.
        size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z += (char)(at + n == raw.size() ? 1 : 0);  // the last block
        z += (char)(n & 0xff);
        z += (char)(n >> 8);
        z += (char)(~n & 0xff);
        z += (char)((~n >> 8) & 0xff);
        z.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    // Both sums run over the raw rows, not the block headers. Four zero bytes give a = 1 and b =
    // 4, stored as 0x00040001.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(z, b << 16 | a);

    std::string header;
    put_be32(header, (uint32_t)width);
    put_be32(header, (uint32_t)height);
    // The explicit length keeps the zero bytes, which would end a plain C string.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, not interlaced
    std::string file = "\x89PNG\r\n\x1a\n";
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", z);
    put_chunk(file, "IEND", "");

    out_file f;
    if (!out_open(&f, path, nullptr, err)) return false;
    out_write(&f, file.data(), file.size());
    return out_close(&f, err);
}

#endif
