// Placeholder media generator: right sizes and headers, no pictures yet.
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

static bool write_file(const std::string &path, const std::vector<uint8_t> &data) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) { std::fprintf(stderr, "gen_media: cannot write %s\n", path.c_str()); return false; }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "gen_media: cannot write %s\n", path.c_str());
    return ok;
}

static std::vector<uint8_t> tga(int w, int h) {
    std::vector<uint8_t> d(18 + w * h + 26, 0);
    d[2] = 3; d[12] = w & 255; d[13] = w >> 8; d[14] = h & 255; d[15] = h >> 8; d[16] = 8; d[17] = 0x20;
    const char sig[] = "TRUEVISION-XFILE.";
    for (int i = 0; i < 18; i++) d[18 + w * h + 8 + i] = (uint8_t)sig[i];
    return d;
}

int main(int argc, char **argv) {
    if (argc < 2) { std::fprintf(stderr, "usage: gen_media OUTDIR [FONT]\n"); return 1; }
    std::string dir = argv[1];
    if (!write_file(dir + "/texture.tga", tga(256, 256))) return 1;
    if (!write_file(dir + "/texts.tga", tga(207, 337))) return 1;
    if (!write_file(dir + "/clips.bin", std::vector<uint8_t>(573 * 8000, 0))) return 1;
    return 0;
}
