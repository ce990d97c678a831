// When two outputs of one tool are one file: each is written under a
// temporary name and renamed into place, so the second would silently
// replace the first. And what replacing a file keeps of it.
#include "tools/outfile.h"
#include "tests/support/scratch.h"
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TEST(OutFile, TwoNamesOfOneOutputAreTheSame) {
    const std::string d = scratch_dir("outfile_same");
    std::ofstream(d + "/file") << "x";
    ASSERT_EQ(symlink("file", (d + "/link").c_str()), 0);
    ASSERT_EQ(link((d + "/file").c_str(), (d + "/hard").c_str()), 0);
    ASSERT_EQ(symlink("new", (d + "/dangling").c_str()), 0);
    ASSERT_EQ(mkdir((d + "/sub").c_str(), 0777), 0);
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {"-", "-", true},
        {"-", d + "/file", false},
        {d + "/file", d + "/file", true},
        {d + "/file", d + "/link", true},
        {d + "/file", d + "/hard", true},
        {d + "/file", d + "/sub/../file", true},
        {d + "/new", d + "/./new", true},
        {d + "/new", d + "/sub/../new", true},
        {d + "/new", d + "/dangling", true},
        {d + "/new", d + "/other", false},
        {d + "/new", d + "/sub/new", false},
        {d + "/file", d + "/new", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(out_same(c.a, c.b), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(out_same(c.b, c.a), c.same) << c.b << " and " << c.a;
    }

    // "-" is what the shell made standard output: `tool - --log file > file`.
    const Case redirected[] = {
        {"-", d + "/file", true},        {"-", d + "/link", true}, {"-", d + "/hard", true},
        {"-", d + "/sub/../file", true}, {"-", d + "/new", false}, {"-", "-", true},
    };
    std::fflush(stdout);
    int saved = dup(1), to = open((d + "/file").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(to, 0);
    dup2(to, 1);
    std::vector<bool> got;
    for (const Case &c : redirected) got.push_back(out_same(c.a, c.b) && out_same(c.b, c.a));
    dup2(saved, 1);
    close(saved);
    close(to);
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_EQ(got[i], redirected[i].same) << "standard output on file, and " << redirected[i].b;
}

// A replaced file keeps its permission bits only: a set-uid file replaced by
// root must not become a set-uid root file.
TEST(OutFile, ReplacingKeepsOnlyThePermissionBits) {
    const std::string d = scratch_dir("outfile_mode");
    for (mode_t mode : {0640, 04755, 02750, 01777, 06711}) {
        std::string path = d + "/out";
        std::ofstream(path) << "old";
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        out_file f;
        std::string err;
        ASSERT_TRUE(out_open(&f, path, nullptr, &err)) << err;
        out_write(&f, "new", 3);
        ASSERT_TRUE(out_close(&f, &err)) << err;
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode & 0777) << std::oct << mode;
        unlink(path.c_str());
    }
}
