// The driver's wall-clock tick count.
#include "music/driver.h"
#include <SDL.h>
#include <gtest/gtest.h>

TEST(DriverClock, TimeCountsWholeTicksSinceStart) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    mzx_setrate(41);
    EXPECT_EQ(mzx_tickms, 24);
    // 1000 ms after mzx_start at 41 ticks per second: 1000 / 24 = 41.
    mzx_starttime = SDL_GetTicks() - 1000;
    EXPECT_EQ(mzx_time(), 41u);
    mzx_starttime = SDL_GetTicks() - 23;
    EXPECT_EQ(mzx_time(), 0u);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}
