// gen_media OUTDIR [FONT]: writes the show's pictures into OUTDIR:
// texture.tga (the tunnel texture), texts.tga (the lettering strips) and
// clips.bin (the ten one-bit clips back to back). Deterministic: the same
// font file gives the same bytes on every run and machine.
#include "assets/gen/media.h"
#include "assets/assets.h"
#include <sys/stat.h>
#include <cstdio>
#include <string>
#include <vector>

static bool write_file(const std::string &path, const std::vector<uint8_t> &data) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "gen_media: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "gen_media: cannot write %s\n", path.c_str());
    return ok;
}

// An uncompressed grey TGA with a top-left origin and the version 2 footer.
static std::vector<uint8_t> tga(int32_t w, int32_t h) {
    std::vector<uint8_t> d(tga_header_bytes + w * h + 26, 0);
    d[2] = 3;
    d[12] = (uint8_t)(w & 255);
    d[13] = (uint8_t)(w >> 8);
    d[14] = (uint8_t)(h & 255);
    d[15] = (uint8_t)(h >> 8);
    d[16] = 8;
    d[17] = 0x20;
    const char sig[] = "TRUEVISION-XFILE.";  // with its NUL: 18 bytes
    for (int32_t i = 0; i < 18; i++) d[tga_header_bytes + w * h + 8 + i] = (uint8_t)sig[i];
    return d;
}

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: gen_media OUTDIR [FONT]\n");
        return 1;
    }
    std::string dir = argv[1];
    const char *font = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "gen_media: %s is not a directory\n", dir.c_str());
        return 1;
    }
    if (!gm_font_open(font)) {
        std::fprintf(stderr, "gen_media: cannot load the font %s\n", font);
        return 1;
    }
    std::vector<uint8_t> texture_image = tga(texture_width, texture_height);
    gm_make_texture(texture_image.data() + tga_header_bytes);
    std::vector<uint8_t> texts_image = tga(texts_width, texts_height);
    std::vector<uint8_t> clips((size_t)video_total_frames * video_frame_bytes, 0);
    bool drawn = gm_make_texts(texts_image.data() + tga_header_bytes) && gm_make_clips(clips.data());
    gm_font_close();
    if (!drawn) {
        std::fprintf(stderr, "gen_media: the font %s has no usable lettering\n", font);
        return 1;
    }
    if (!write_file(dir + "/texture.tga", texture_image)) return 1;
    if (!write_file(dir + "/texts.tga", texts_image)) return 1;
    if (!write_file(dir + "/clips.bin", clips)) return 1;
    return 0;
}
