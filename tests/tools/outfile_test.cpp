// When two outputs of one tool are one file: each is written under a
// temporary name and renamed into place, so the second would silently
// replace the first.
#include "tools/outfile.h"
#include "tests/support/scratch.h"
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
}
