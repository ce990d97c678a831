#include "tools/png.h"
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#ifdef ORVALIS_HAVE_PNG
#include <png.h>

bool png_write_rgb(const std::string &path, const uint8_t *rgb, int32_t width, int32_t height,
                   std::string *err) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *err = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path.c_str());
        *err = "cannot write " + path + ": PNG encoding failed";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; y++) png_write_row(png, (png_const_bytep)(rgb + (size_t)y * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        *err = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

#else

bool png_write_rgb(const std::string &path, const uint8_t *, int32_t, int32_t, std::string *err) {
    *err = "cannot write " + path + ": this build has no PNG support";
    return false;
}

#endif
