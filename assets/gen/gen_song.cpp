// Placeholder song generator: a silent, valid four-channel module.
#include <cstdio>
#include <cstdint>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 2) { std::fprintf(stderr, "usage: gen_song OUT.mod\n"); return 1; }
    std::vector<uint8_t> m(731764, 0);
    m[950] = 19;
    for (int i = 0; i < 19; i++) m[952 + i] = (uint8_t)(i < 18 ? i : 17);
    m[1080] = 'M'; m[1081] = '.'; m[1082] = 'K'; m[1083] = '.';
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    bool ok = std::fwrite(m.data(), 1, m.size(), f) == m.size();
    if (std::fclose(f) != 0 || !ok) return 1;
    return 0;
}
