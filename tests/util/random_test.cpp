// The generator must give exactly the numbers glibc's rand() gives: the
// frames and the song are compared byte for byte across platforms.
#include "util/random.h"
#include <cstdlib>
#include <gtest/gtest.h>

TEST(Random, FirstValuesOfAFreshProcess) {
    random_reset();
    EXPECT_EQ(random_next(), 1804289383);
    EXPECT_EQ(random_next(), 846930886);
    EXPECT_EQ(random_next(), 1681692777);
    random_seed(1);
    EXPECT_EQ(random_next(), 1804289383);
}

TEST(Random, FollowsTheCLibrarysRandForEverySeedKind) {
    struct seed_case {
        const char *name;
        uint32_t seed;
    } cases[] = {
        {"zero counts as one", 0},
        {"one", 1},
        {"small", 2},
        {"multiple of 127773", 127773},
        {"near 2^31 - 1", 2147483646},
        {"2^31 - 1 itself", 2147483647},
        {"top bit set", 0x80000000u},
        {"all bits set", 0xffffffffu},
        {"arbitrary", 0x2545f491u},
    };
    for (const seed_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::srand(c.seed);
        random_seed(c.seed);
        // Well past the 31 words, so every word has been fed back many times.
        for (int i = 0; i < 2000; i++) ASSERT_EQ(random_next(), std::rand()) << "value " << i;
    }
}

TEST(Random, ReseedingRestartsTheSequence) {
    random_seed(77);
    int32_t first = random_next();
    for (int i = 0; i < 100; i++) random_next();
    random_seed(77);
    EXPECT_EQ(random_next(), first);
    random_reset();
}
