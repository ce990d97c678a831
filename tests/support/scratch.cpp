/*
 * Creates and lists directories for tests, and ties a size-limited tmpfs mount to the life of one
 * object.
 */
#include "tests/support/scratch.h"
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>

std::string scratch_dir(const std::string &name) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / ("scratch_" + name);
    std::error_code ec;
    // A missing directory is no error here.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir.string();
}

std::vector<std::string> scratch_names(const std::string &dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so sorting lets tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
}

scratch_disk::scratch_disk(const std::string &name, unsigned kib) {
    std::string where = scratch_dir(name);
    std::string opts = "size=" + std::to_string(kib) + "k";
    // Set only once mounted, so the destructor never unmounts after a refusal.
    if (mount("tmpfs", where.c_str(), "tmpfs", 0, opts.c_str()) == 0) dir = where;
}

scratch_disk::~scratch_disk() {
    if (!dir.empty()) umount(dir.c_str());
}
