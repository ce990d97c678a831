// The layers hold: every unit includes only from its own folder and the
// folders below it, so the show's libraries link in one direction and the
// ground floor can be reused (and tested) without what sits on it.
//   util -> assets -> sound -> music -> effects -> demo -> tools
// tests/, bench/ and fuzz/ sit beside the tree and may include anything.
// assets/gen/ holds the programs that make the media at build time, not
// code linked into the show: they count as tools.
#include "tests/support/paths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const layer_order[] = {"util", "assets", "sound", "music", "effects", "demo", "tools"};
constexpr int layer_count = sizeof layer_order / sizeof layer_order[0];
constexpr int layer_none = -1;  // outside the layers: may include anything

// The layer of a file or of an include path, by its first folder.
int layer_of(const std::string &path) {
    if (path.rfind("assets/gen/", 0) == 0) return layer_count - 1;
    for (int i = 0; i < layer_count; i++) {
        std::string folder = std::string(layer_order[i]) + "/";
        if (path.rfind(folder, 0) == 0) return i;
    }
    return layer_none;
}

// The path of a line '#include "path"' (spaces allowed around the '#'),
// false for any other line.
bool quoted_include(const std::string &line, std::string *path) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return false;
    size_t end = line.find('"', i + 1);
    if (end == std::string::npos) return false;
    *path = line.substr(i + 1, end - i - 1);
    return true;
}

// The offending include lines of one file, "file:line: text", empty when it
// keeps to its layer. A path that climbs out with "../" is refused as well,
// since it would slip past the check.
std::vector<std::string> layer_faults(const std::string &file, const std::string &text) {
    std::vector<std::string> faults;
    const int own = layer_of(file);
    if (own == layer_none) return faults;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); n++) {
        std::string target;
        if (!quoted_include(line, &target)) continue;
        const int to = layer_of(target);
        if (target.find("../") != std::string::npos || to > own)
            faults.push_back(file + ":" + std::to_string(n) + ": " + line);
    }
    return faults;
}

}  // namespace

TEST(Layers, IncludesFromAboveAreFound) {
    struct Case {
        const char *file, *text;
        int faults;
    } cases[] = {
        {"sound/devices_sdl.cpp", "#include \"sound/slots.h\"\n#include \"music/driver.h\"\n", 1},
        {"assets/catalogue.cpp", "#include \"effects/maf.h\"", 1},
        {"util/random.cpp", "#include \"assets/assets.h\"", 1},
        {"effects/text.cpp", "#include \"util/random.h\"\n#include \"assets/assets.h\"", 0},
        {"music/player.cpp", "  #  include \"demo/frame.h\"  // indented", 1},
        {"demo/show_web.cpp", "#include \"tools/png.h\"", 1},
        {"demo/show.cpp", "#include \"../tools/png.h\"", 1},
        {"demo/show.cpp", "#include <SDL/SDL.h>\n// #include \"tools/png.h\" would be wrong", 0},
        {"tools/capture.cpp", "#include \"demo/frame.h\"\n#include \"music/driver.h\"", 0},
        {"assets/gen/song.h", "#include \"music/periods.h\"", 0},
        {"tests/music/songfix.h", "#include \"tools/render.h\"", 0},
        {"bench/arm/driver.cpp", "#include \"tools/render.h\"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ((int)layer_faults(c.file, c.text).size(), c.faults) << c.file << " with " << c.text;
    EXPECT_EQ(layer_faults("sound/x.cpp", "\n\n#include \"music/driver.h\"").at(0),
              "sound/x.cpp:3: #include \"music/driver.h\"");
}

TEST(Layers, NoUnitIncludesFromAHigherLayer) {
    namespace fs = std::filesystem;
    const fs::path root = source_dir();
    std::vector<std::string> faults;
    int files = 0;
    for (const char *layer : layer_order) {
        for (const auto &e : fs::recursive_directory_iterator(root / layer)) {
            const std::string ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
            std::ifstream in(e.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (auto &f : layer_faults(fs::relative(e.path(), root).generic_string(), text)) faults.push_back(f);
            files++;
        }
    }
    EXPECT_GT(files, 50);
    std::string list;
    for (auto &f : faults) list += f + "\n";
    EXPECT_TRUE(faults.empty()) << "includes from a higher layer:\n" << list;
}
