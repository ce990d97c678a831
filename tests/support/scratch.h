// Scratch places for tests of the tools' outputs: fresh directories, and a
// tiny file system that fills up, to see what a full disk leaves behind.
#pragma once
#include <string>
#include <vector>

// A new empty directory under the test's temporary folder (emptied first).
std::string scratch_dir(const std::string &name);

// The names in dir, sorted, hidden ones included.
std::vector<std::string> scratch_names(const std::string &dir);

// A tmpfs of the given size mounted on a fresh directory for as long as the
// object lives; dir stays empty where mounting is refused (not root, no
// privilege), and the test should skip.
struct scratch_disk {
    std::string dir;
    scratch_disk(const std::string &name, unsigned kib);
    ~scratch_disk();
};
