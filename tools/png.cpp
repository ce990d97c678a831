#include "tools/png.h"
#include "tools/outfile.h"
#include <csetjmp>

#ifdef ORVALIS_HAVE_PNG
#include <png.h>

static void png_out_write(png_structp png, png_bytep data, size_t bytes) {
    out_file *f = (out_file *)png_get_io_ptr(png);
    out_write(f, data, bytes);
    if (f->error) png_error(png, "write failed");
}

static void png_out_flush(png_structp) {}

bool png_write_rgb(const std::string &path, const uint8_t *rgb, int32_t width, int32_t height,
                   std::string *err) {
    out_file f;
    if (!out_open(&f, path, nullptr, err)) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // A failed write has its reason; anything else is libpng's.
        if (f.error) return out_close(&f, err);
        out_abandon(&f);
        *err = "cannot write " + path + ": PNG encoding failed";
        return false;
    }
    png_set_write_fn(png, &f, png_out_write, png_out_flush);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; y++) png_write_row(png, (png_const_bytep)(rgb + (size_t)y * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out_close(&f, err);
}

#else

bool png_write_rgb(const std::string &path, const uint8_t *, int32_t, int32_t, std::string *err) {
    *err = "cannot write " + path + ": this build has no PNG support";
    return false;
}

#endif
